/*
 * Checks the whole course of a web message check against a local server. The checker asks
 * /ios/message.php, follows a redirect to a message, then shows a property list as an alert or a
 * page as a panel. What has been shown, when it last checked and which host to ask are kept in the
 * user defaults, so the fixture clears these before and after each test. Alerts and opened links
 * are recorded instead of reaching the desktop, and runCheck and answer carry a check from its
 * start to its end.
 */
#include "Classes/core/QBTWebNotificationChecker.h"
#include "Classes/core/QBTWebNotificationViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Window.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/LocalHTTPServer.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The entries are placed in the dict as raw XML, so the caller writes the key and string tags and
// any escapes.
std::string plist(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// Checks against a message server on the loopback address; alerts and opened pages recorded.
class QBTWebNotificationCheckerTest : public qbtest::GuiApplicationSuite {
protected:
    // Old settings are cleared first, since defaults outlive a test and a leftover check time or
    // shown list would change the outcome. The host is set after that, because forget removes it
    // too.
    QBTWebNotificationCheckerTest()
    {
        forget();
        platform::AlertPresenter::installed() = alerts.get();
        platform::Defaults::standard().setObjectForKey(platform::Value(server.origin()), QBTWebNotificationChecker::kHostSetting);
    }
    // The presenter is taken out while the recorder is still alive, as the members are destroyed
    // after this body.
    ~QBTWebNotificationCheckerTest() override
    {
        platform::AlertPresenter::installed() = nullptr;
        forget();
    }
    static void forget()
    {
        for (const std::string& key : {QBTWebNotificationChecker::kHostSetting, QBTWebNotificationChecker::kCheckDisabledKey,
                                       QBTWebNotificationChecker::kLastCheckTimeKey, QBTWebNotificationChecker::kMessagesShownKey})
            platform::Defaults::standard().removeObjectForKey(key);
    }
    void redirectTo(const std::string& path) { server.answer("/ios/message.php", {302, server.origin() + path, "", "text/plain"}); }
    // Runs a check until it ends (an alert it shows keeps it going until answered).
    void runCheck(bool push, std::size_t requestsAfter)
    {
        // requestsAfter is the total since the server was created, not the number for this check.
        // A check that follows its redirect adds two requests, and one that stops at the redirect
        // adds one. A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(QBTWebNotificationChecker::startCheckWithPushNotification(push));
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return server.requests().size() >= requestsAfter; }));
        // An open alert keeps the check going, so waiting for the end alone would never finish. An
        // alert not yet answered therefore ends the wait as well.
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(
            [&] { return !QBTWebNotificationChecker::isChecking() || alerts->shown.size() > answered; }));
    }
    void answer(std::int64_t index)
    {
        // Answers the oldest alert still open and moves on to the next. Without an open alert, at
        // throws. Clicking a button must end the check straight away.
        alerts->shown.at(answered++)->clickButtonAtIndex(index);
        EXPECT_FALSE(QBTWebNotificationChecker::isChecking());
    }
    // The number of recorded alerts already answered, which is also the index of the next one.
    std::size_t answered = 0;

    qbtest::LocalHTTPServer server;
    qbtest::FakeDesktop desktop;
    platform::Ref<platform::Window> window = [] {
        auto made = platform::make<platform::Window>(platform::Rect{0, 0, 1024, 768});
        made->makeKey();
        return made;
    }();
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

// The first check makes two requests, the question and the message. The second is a push check and
// makes one, because the redirect names a message already shown, which brings the total to 3.
TEST_F(QBTWebNotificationCheckerTest, APropertyListMessageShowsOnceAsAnAlertWithItsLink)
{
    redirectTo("/messages/welcome.plist");
    server.answer("/messages/welcome.plist",
                  {200, "", plist("<key>title</key><string>Hello</string><key>msg</key><string>New skins.</string>"
                                  "<key>url</key><string>https://news.example/skins</string>"),
                   "application/xml"});
    runCheck(false, 2);
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto alert = alerts->shown[0];
    EXPECT_EQ(alert->title(), "Hello");
    EXPECT_EQ(alert->message(), "New skins.");
    EXPECT_EQ(alert->cancelButtonTitle(), "Cancel");
    EXPECT_EQ(alert->otherButtonTitles(), std::vector<std::string>{"Learn more"});
    // The first request is the question itself, so its query tells what the checker reports about
    // the device and the kind of check.
    const std::string query = server.requests()[0];
    for (const char* part : {"/ios/message.php?", "pushNotification=0", "platform=ipad", "has-spotify=", "language="})
        EXPECT_NE(query.find(part), std::string::npos) << part << " in " << query;
    // The name stored is the file name without .plist. It is recorded as soon as the alert
    // appears, before the user has answered.
    EXPECT_EQ(platform::Defaults::standard().objectForKey(QBTWebNotificationChecker::kMessagesShownKey),
              platform::Value(platform::ValueArray{platform::Value(std::string("welcome"))}));
    answer(alert->firstOtherButtonIndex());
    EXPECT_EQ(desktop.opened(), std::vector<std::string>{"https://news.example/skins"});

    // Within a day only a push notification checks again, and an alert once shown is not fetched again.
    EXPECT_FALSE(QBTWebNotificationChecker::startCheckWithPushNotification(false));
    runCheck(true, 3);
    EXPECT_NE(server.requests()[2].find("pushNotification=1"), std::string::npos);
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(server.requests().size(), 3u);   // never the shown message itself
}

// The totals passed to runCheck add up across the steps: 2 for the notice, 4 and 6 for the page
// shown twice, 8 for the message that is not found, and 9 for the empty answer, which has no
// redirect to follow.
TEST_F(QBTWebNotificationCheckerTest, AMessageWithoutLinkOrTitleAPageAndAFailureEachEndTheCheck)
{
    redirectTo("/messages/notice.plist");
    server.answer("/messages/notice.plist", {200, "", plist("<key>msg</key><string>Maintenance tonight.</string>"), "application/xml"});
    runCheck(true, 2);
    ASSERT_EQ(alerts->shown.size(), 1u);
    // A message without a title gets a fixed one. Without a link there is nothing to learn more
    // about, so a single OK button replaces Cancel and the second button.
    EXPECT_EQ(alerts->shown[0]->title(), "quib");
    EXPECT_EQ(alerts->shown[0]->cancelButtonTitle(), "OK");
    EXPECT_TRUE(alerts->shown[0]->otherButtonTitles().empty());
    answer(0);

    // A page shows in a panel of its own each time and is not recorded as shown.
    redirectTo("/messages/news.html");
    server.answer("/messages/news.html", {200, "", "<p>News</p>", "text/html"});
    // The count may already be above zero from elsewhere, so later checks are made relative to it.
    const std::size_t panels = QBTWebNotificationViewController::panelsShown();
    runCheck(true, 4);
    runCheck(true, 6);
    EXPECT_EQ(QBTWebNotificationViewController::panelsShown(), panels + 2);
    EXPECT_TRUE(desktop.opened().empty());
    // The one entry is the notice from the first step. Pages add nothing, which is why the same
    // page could appear twice.
    EXPECT_EQ(platform::Defaults::standard().objectForKey(QBTWebNotificationChecker::kMessagesShownKey).asArray().size(), 1u);
    // Going to the background closes them.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidEnterBackgroundNotification);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return QBTWebNotificationViewController::panelsShown() == panels; }));

    // Not found, and an empty answer: nothing shows.
    redirectTo("/messages/gone.plist");
    // No answer was set for this path, yet the request for it still counts, hence 8.
    runCheck(true, 8);
    server.answer("/ios/message.php", {200, "", "", "text/plain"});
    runCheck(true, 9);
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(desktop.opened().empty());
    EXPECT_EQ(QBTWebNotificationViewController::panelsShown(), panels);
}

// The names cover a lone dot before the extension, an encoded space, encoded letters outside ASCII
// and a very long name. The checker must stop at the redirect and record nothing as shown.
TEST_F(QBTWebNotificationCheckerTest, ARedirectToAnUnusualNameIsNotFollowed)
{
    for (const char* path : {"/messages/..plist", "/messages/a%20b.plist", "/messages/%C3%A9t%C3%A9.plist",
                             "/messages/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.plist"}) {
        SCOPED_TRACE(path);
        const std::size_t before = server.requests().size();
        redirectTo(path);
        // The message is really there to be fetched, so a missing alert shows that the redirect
        // was refused and not that the file was lacking.
        server.answer(path, {200, "", plist("<key>msg</key><string>x</string>"), "application/xml"});
        runCheck(true, before + 1);
        EXPECT_EQ(server.requests().size(), before + 1);   // the message itself is never asked for
    }
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_TRUE(platform::Defaults::standard().objectForKey(QBTWebNotificationChecker::kMessagesShownKey).isNone());
}

TEST_F(QBTWebNotificationCheckerTest, WithoutAServerOrWhenDisabledNothingIsAsked)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // The switch also holds back push checks, which otherwise get past the daily limit.
    defaults.setBoolForKey(true, QBTWebNotificationChecker::kCheckDisabledKey);
    EXPECT_FALSE(QBTWebNotificationChecker::startCheckWithPushNotification(true));
    defaults.removeObjectForKey(QBTWebNotificationChecker::kCheckDisabledKey);
    runCheck(true, 1);   // a server set: asked

    defaults.removeObjectForKey(QBTWebNotificationChecker::kHostSetting);
    // Only lines from this thread are wanted, as exact counts are compared below.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const int before = QBTWebNotificationChecker::checksRequested();
    EXPECT_FALSE(QBTWebNotificationChecker::startCheckWithPushNotification(true));
    EXPECT_FALSE(QBTWebNotificationChecker::startCheckWithPushNotification(true));
    // Requests are counted even when they are refused, so both calls show up here, while the
    // notice about the missing server is logged just once.
    EXPECT_EQ(QBTWebNotificationChecker::checksRequested(), before + 2);
    EXPECT_EQ(log.count("Web messages are not checked for: no message server is set"), 1u);
    // A host with spaces cannot form a URL, so the result is empty and an error is logged.
    EXPECT_FALSE(QBTWebNotificationChecker::requestURLWithPushNotification("bad host name", false));
    EXPECT_EQ(log.count("Error: invalid web notification URL"), 1u);
    // A bare host name gets https in front, whereas the fixture sets a full origin.
    const auto url = QBTWebNotificationChecker::requestURLWithPushNotification("messages.example", false);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->absoluteString().starts_with("https://messages.example/ios/message.php?")) << url->absoluteString();
}

}  // namespace
