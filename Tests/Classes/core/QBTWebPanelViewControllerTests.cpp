// The web panel as the checker loads it: the page is fetched from a server on the loopback
// address, presented only once it is whole, given up after a minute on the manual clock, and
// stopped by a redirect elsewhere; the device's facts go only with the user's leave.
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTWebPanelChecker.h"
#include "Classes/core/QBTWebPanelViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Services/AnalyticsLog.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Window.h"

#include "Support/FakeDesktop.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/LocalHTTPServer.h"
#include "Support/ModalPresenterRecorder.h"
#include "Support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace webpaneltests {

using namespace std::chrono_literals;

// The title, the text and the link are each looked for by a test. The link is relative, so it
// gives a full address just when it is joined to the page's own.
constexpr const char* kPage = "<html><head><title>Spring news</title></head><body><p>New looks.</p>"
                              "<p><a href=\"/more\">More</a></p></body></html>";

// A check whose announcement the test gives, whose panel is fetched from the loopback server
// and presented through a recorder, on the manual clock.
class QBTWebPanelViewControllerTest : public qbtest::GuiApplicationSuite {
protected:
    // Puts in place what a check reads from global state before one can start: the name without
    // which it is refused, leave for the loopback server's plain http, the look-up, the presenter
    // and the analytics log. The destructor has to undo whatever is added here.
    QBTWebPanelViewControllerTest()
    {
        forget();
        defaults().setObjectForKey(platform::Value(std::string("panel.news.example")), QBTWebPanelChecker::kDNSNameSetting);
        defaults().setBoolForKey(true, QBTWebPanelViewController::kAllowsHTTPSetting);
        QBTWebPanelChecker::setLookup([this](const std::string&, QBTWebPanelChecker::Answer answer) {
            pending = std::move(answer);
            return std::shared_ptr<void>();
        });
        // The member `presenter` owns the recorder; the global place gets a WeakInterface made
        // from its plain pointer.
        QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(presenter.get());
        analytics.startSession("");
        QBTAnalyticsController::setLog(&analytics);
        server.answer("/panel", {200, "", kPage, "text/html"});
    }
    ~QBTWebPanelViewControllerTest() override
    {
        // The log was handed over as a plain pointer to a member, so it is taken back here, while
        // the members still exist.
        QBTAnalyticsController::setLog(nullptr);
        QBTModalPresenter::applicationPresenter() = nullptr;
        QBTWebPanelChecker::setLookup({});
        forget();
    }
    static platform::Defaults& defaults() { return platform::Defaults::standard(); }
    // Besides the settings that tests switch, this wipes the show history, so that a panel counted
    // in one test is new again in the next.
    static void forget()
    {
        for (const std::string& key : {QBTWebPanelChecker::kCurrentURLKey, QBTWebPanelChecker::kShowTimeKey,
                                       QBTWebPanelChecker::kShowCountKey, QBTWebPanelChecker::kDNSNameSetting,
                                       QBTWebPanelChecker::kSendsDeviceFactsSetting, QBTWebPanelViewController::kAllowsHTTPSetting})
            defaults().removeObjectForKey(key);
    }
    std::string panelURL(const std::string& path = "/panel") const { return server.origin() + path; }
    /// Starts a check and answers its look-up with an announcement of `url`.
    void announce(const std::string& url)
    {
        // A failed assertion leaves just this helper; the test itself goes on and fails at its own
        // expectations.
        ASSERT_TRUE(QBTWebPanelChecker::startCheckWithCompletionHandler([this](bool dealtWith) { results.push_back(dealtWith); }));
        ASSERT_TRUE(pending);
        // The announcement carries no `p`, so no waiting period comes into play.
        std::exchange(pending, {})(std::vector<std::string>{"url=" + url});
    }
    /// Turns Qt's events (the loopback server and the transfer) and what is due on the manual
    /// clock, without moving it, until `done`: a loop on a manual clock leaves Qt's events alone.
    bool waitFor(const std::function<bool()>& done)
    {
        // The limit is taken from the real clock because the manual one stands still here. It
        // turns a hang into a `false` after 30 seconds.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // Qt gets at most about two milliseconds a turn, so that work which its events put on
            // the run loop is soon picked up by the driver.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            driver.runUntilIdle();
        }
        return true;
    }
    // Expects the panel as the first controller inside a presented navigation controller. Gives
    // null when nothing was presented or when it has another shape, so a test can assert on the
    // result.
    platform::Ref<QBTWebPanelViewController> presentedPanel() const
    {
        if (presenter->presented.empty()) return nullptr;
        const auto navigation = platform::dynamicRefCast<platform::NavigationController>(presenter->presented.back());
        return navigation && !navigation->viewControllers().empty()
                   ? platform::dynamicRefCast<QBTWebPanelViewController>(navigation->viewControllers().front())
                   : nullptr;
    }
    // Reads the log back from its file. A file that cannot be read gives an empty string, so a
    // search in it fails instead of crashing.
    std::string analyticsText() const
    {
        const auto written = platform::FileManager::readFile(analytics.path());
        return written ? std::string(reinterpret_cast<const char*>(written->bytes()), written->length()) : std::string();
    }

    // Time passes for the checker and the panel as the tests advance this clock, so limits of ten
    // seconds and a minute cost no real waiting.
    platform::RunLoopDriver driver{platform::RunLoop::current(), std::make_shared<platform::ManualClock>()};
    qbtest::LocalHTTPServer server;
    qbtest::FakeDesktop desktop;
    // Declared before `analytics`, whose path is made from it; members are built in this order and
    // destroyed in reverse.
    qbtest::TemporaryFolder folder;
    platform::AnalyticsLog analytics{folder.pathOf("Analytics.jsonl")};
    platform::Ref<qbtest::ModalPresenterRecorder> presenter = platform::make<qbtest::ModalPresenterRecorder>();
    QBTWebPanelChecker::Answer pending;
    std::vector<bool> results;
};

TEST_F(QBTWebPanelViewControllerTest, AWholePageIsPresentedWithItsTitleAndCancelEndsTheCheck)
{
    announce(panelURL());
    ASSERT_TRUE(waitFor([&] { return !presenter->presented.empty(); }));
    const auto panel = presentedPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(presenter->presented.back()->modalPresentationStyle(), platform::ModalPresentationStyle::formSheet);
    EXPECT_EQ(panel->title(), "Spring news");
    EXPECT_NE(panel->webView()->plainText().find("New looks."), std::string::npos);
    // Back at zero, the count shows that no load is still open once the panel is presented.
    EXPECT_EQ(panel->webViewLoadingCount(), 0);
    EXPECT_TRUE(results.empty());   // on screen until the user is done with it
    // Matched as JSON text, with the whole log printed if the entry is not found.
    EXPECT_NE(analyticsText().find("\"Web Panel URL\":\"" + panelURL() + "\""), std::string::npos) << analyticsText();
    // Without the user's leave nothing about the device goes with the request.
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].method, "GET");
    EXPECT_TRUE(server.received()[0].body.empty());

    ASSERT_TRUE(panel->navigationItem()->leftBarButtonItem());
    // Sends the button's action as a tap would. The panel closes through the presenter, which is
    // why the recorder sees the dismissal.
    EXPECT_TRUE(panel->navigationItem()->leftBarButtonItem()->send(*panel));   // Cancel
    EXPECT_EQ(presenter->dismissed, std::vector<platform::ViewController*>{panel.get()});
    // `true` tells the caller that the panel reached the user; loads that fail or are given up
    // report `false`.
    EXPECT_EQ(results, std::vector<bool>{true});
    driver.runFor(61s);   // the stopped time-out never fires
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(QBTWebPanelViewControllerTest, WithTheUsersLeaveTheFactsArePostedAsAForm)
{
    // Has to be set before the announcement, which starts the request.
    defaults().setBoolForKey(true, QBTWebPanelChecker::kSendsDeviceFactsSetting);
    announce(panelURL());
    ASSERT_TRUE(waitFor([&] { return !presenter->presented.empty(); }));
    ASSERT_EQ(server.received().size(), 1u);
    const qbtest::LocalHTTPServer::Request& request = server.received()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    // Eight of the ten pairs are matched by key alone, as their values depend on the machine or
    // the build. `showCount` is 0 although the stored count is raised to 1 before the fetch: the
    // form tells of the showings before this one.
    for (const char* pair : {"showCount=0", "platform=", "deviceCores=", "systemVersion=", "language=", "hasSpotify=0",
                             "hasSpotifyApp=", "version=", "build=", "name="})
        EXPECT_NE(request.body.find(pair), std::string::npos) << pair << " in " << request.body;
    EXPECT_EQ(request.body.find("has-"), std::string::npos) << request.body;   // every "-" of a scheme is "_"
    // Ends the check. Left open, it would make the next test's start be refused, since one check
    // runs at a time.
    presentedPanel()->close();
}

TEST_F(QBTWebPanelViewControllerTest, APageNotWholeWithinAMinuteIsGivenUpUnseen)
{
    // The extra `true` makes this an answer that does not come whole, so it is left to the
    // time-out to end the load.
    server.answer("/slow", {200, "", kPage, "text/html", true});
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    announce(panelURL("/slow"));
    // The request must have arrived before the clock moves, or the run below might pass before
    // loading began. Waiting does not advance the manual clock, so 59 seconds fall short of the
    // minute and 2 more, 61 in all, pass it.
    ASSERT_TRUE(waitFor([&] { return !server.received().empty(); }));
    driver.runFor(59s);
    EXPECT_TRUE(results.empty());
    driver.runFor(2s);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(presenter->presented.empty());
    EXPECT_EQ(log.count("Timeout loading " + panelURL("/slow")), 1u);
    EXPECT_EQ(defaults().integerForKey(QBTWebPanelChecker::kShowCountKey), 1);   // counted before it was fetched
}

TEST_F(QBTWebPanelViewControllerTest, ARedirectElsewhereOrAFailureBeforeItShowsEndsTheCheck)
{
    // The redirect points to another host than the loopback server's, and the 404 does carry a
    // body, which must not be presented as a page.
    const struct {
        const char* path;
        qbtest::LocalHTTPServer::Answer answer;
        // A part of the expected message is enough; the redirect's text stops before the part that
        // varies.
        const char* logged;
    } cases[] = {
        {"/moved", {302, "http://127.0.0.2:1/elsewhere", "", "text/plain"}, "Preventing redirect from "},
        {"/gone", {404, "", "Not here", "text/plain"}, "Error: the server answered 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both rounds share one fixture. Forgetting the address makes the panel new again, and
        // emptying `results` lets the wait below see this round's outcome, not the last one's.
        defaults().removeObjectForKey(QBTWebPanelChecker::kCurrentURLKey);
        results.clear();
        server.answer(c.path, c.answer);
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        announce(panelURL(c.path));
        ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_TRUE(presenter->presented.empty());
        EXPECT_EQ(log.count(c.logged), 1u);
    }
}

TEST_F(QBTWebPanelViewControllerTest, OnlyHttpsIsFetchedUnlessTheSettingAllowsHttp)
{
    // Takes back the leave given in the fixture's constructor, so that the https rule applies.
    defaults().removeObjectForKey(QBTWebPanelViewController::kAllowsHTTPSetting);
    EXPECT_FALSE(QBTWebPanelViewController::isAllowedPanelURL(platform::URL::fromString(panelURL())));
    EXPECT_TRUE(QBTWebPanelViewController::isAllowedPanelURL(platform::URL::fromString("https://news.example/panel")));
    EXPECT_FALSE(QBTWebPanelViewController::isAllowedPanelURL(platform::URL::fromString("file:///etc/passwd")));
    EXPECT_FALSE(QBTWebPanelViewController::isAllowedPanelURL(platform::URL::fromString("ftp://news.example/panel")));
    announce(panelURL());
    // The refusal comes inside the answer, before any request, so there is nothing to wait for.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(QBTWebPanelViewController::formBody({{"a", "1"}, {"b", "x y"}}), "a=1&b=x y");
}

TEST_F(QBTWebPanelViewControllerTest, ATappedLinkOpensInTheBrowserAndTheCheckEndsWhileThePanelStays)
{
    announce(panelURL());
    ASSERT_TRUE(waitFor([&] { return !presenter->presented.empty(); }));
    const auto panel = presentedPanel();
    ASSERT_TRUE(panel);
    const platform::Ref<platform::HTMLTextView> page = panel->webView();
    // The recorder puts nothing on screen, so the page is given its size by hand before it is
    // asked what lies at a point.
    page->setFrame({0, 0, 500, 400});
    // The link's place: the first point of the page that has it.
    std::optional<platform::Point> link;
    // Steps of 2 down and 4 across are finer than a line of text and a word, so the link is not
    // stepped over. `!link` in both conditions ends the search at the first hit.
    for (double y = 0; y < 200 && !link; y += 2)
        for (double x = 0; x < 200 && !link; x += 4)
            if (!page->linkAtPoint({x, y}).empty()) link = platform::Point{x, y};
    ASSERT_TRUE(link);
    EXPECT_EQ(page->linkAtPoint(*link), panelURL("/more"));   // read against the page's address
    // The window has the page's size and the page sits at its origin, so a point found in the page
    // can be injected into the window unchanged.
    const auto window = platform::make<platform::Window>(platform::Rect{0, 0, 500, 400});
    window->addSubview(page);
    window->injectTouch(0, platform::TouchPhase::began, *link);
    window->injectTouch(0, platform::TouchPhase::ended, *link);
    EXPECT_EQ(desktop.opened(), std::vector<std::string>{panelURL("/more")});
    // Following the link already counts as dealt with, so the result comes while the panel is
    // still up and nothing has been dismissed.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(presenter->dismissed.empty());
    EXPECT_NE(analyticsText().find("\"Web Panel Click URL\":\"" + panelURL("/more") + "\""), std::string::npos);
    panel->close();
    EXPECT_EQ(results, std::vector<bool>{true});   // told once
}

TEST_F(QBTWebPanelViewControllerTest, ALookUpWithoutAnAnswerEndsAfterTenSeconds)
{
    const auto before = QBTWebPanelChecker::checksRequested();
    // Started directly, because `announce` would answer the look-up at once; here the callback
    // stays in `pending`.
    ASSERT_TRUE(QBTWebPanelChecker::startCheckWithCompletionHandler([this](bool dealtWith) { results.push_back(dealtWith); }));
    EXPECT_EQ(QBTWebPanelChecker::checksRequested(), before + 1);
    // 9.9 seconds stay under the limit, and the 0.2 added below make 10.1, just past it.
    driver.runFor(9900ms);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(QBTWebPanelChecker::startCheckWithCompletionHandler({}));   // still looking
    driver.runFor(200ms);
    EXPECT_EQ(results, std::vector<bool>{false});
    // Drops the callback uncalled, along with whatever it holds, before the fixture is taken down.
    pending = {};
}

}  // namespace webpaneltests
