/*
 * Checks how an announcement made of text strings turns into a decision to show a web panel.
 * Parameterised cases feed the parser and the period rule directly, while the later tests run
 * whole checks whose look-up is answered by hand through a stored callback. The show history
 * (address, time and count) lives in the process-wide standard defaults, so the fixtures clear it
 * before and after a test. The look-up is process-wide as well and has to be installed before a
 * check starts.
 */
#include "Classes/core/QBTWebPanelChecker.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include "Support/FakeDesktop.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Info = std::map<std::string, std::string>;

struct ParseCase {
    // Becomes the gtest case name through the generator below, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> strings;
    Info info;
};

class QBTWebPanelParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(QBTWebPanelParseTest, TakesTheKeyValuePiecesOfTheStringsWithAValue)
{
    EXPECT_EQ(QBTWebPanelChecker::panelInfoFromStrings(GetParam().strings), GetParam().info);
}

// Strings are cut at spaces and line breaks, and a piece at its first `=`: `e=f=g` gives key `e`
// with value `f=g`, while `b=`, `=c` and `d` lack a value, a key or the sign and drop out. A
// repeated key keeps its last value.
INSTANTIATE_TEST_SUITE_P(
    Cases, QBTWebPanelParseTest,
    ::testing::Values(
        ParseCase{"OnePerString", {"url=https://news.example/panel", "p=0:0,1:7"}, {{"url", "https://news.example/panel"}, {"p", "0:0,1:7"}}},
        ParseCase{"SeveralInOneString", {"url=https://a.example/ s=!spotify\np=1:2"}, {{"url", "https://a.example/"}, {"s", "!spotify"}, {"p", "1:2"}}},
        ParseCase{"WithoutValuesDropped", {"flag", "empty=", "=nokey", "url=x"}, {{"url", "x"}}},
        ParseCase{"EmptyPiecesDropped", {"a=1 b= =c d", "e=f=g"}, {{"a", "1"}, {"e", "f=g"}}},
        ParseCase{"LaterWins", {"url=first", "url=second"}, {{"url", "second"}}},
        ParseCase{"Nothing", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The show history in the settings, put back afterwards.
class QBTWebPanelHistoryTest : public ::testing::Test {
protected:
    // Settings left by an earlier test or run would otherwise count as history.
    QBTWebPanelHistoryTest() { forget(); }
    ~QBTWebPanelHistoryTest() override
    {
        // The look-up goes too: the one a derived fixture installs captures its `this`, which
        // later tests must not reach.
        forget();
        QBTWebPanelChecker::setLookup({});
    }
    static void forget()
    {
        // The last two keys are not history: an announcement in a test below sets the first and
        // tries to set the second. The literals are wrapped in std::string because a braced list
        // needs a single element type.
        for (const std::string& key : {QBTWebPanelChecker::kCurrentURLKey, QBTWebPanelChecker::kShowTimeKey,
                                       QBTWebPanelChecker::kShowCountKey, QBTWebPanelChecker::kDNSNameSetting,
                                       std::string("QBTWebNotificationCheckDisabled"), std::string("DJCloudMirrorFolder")})
            defaults().removeObjectForKey(key);
    }
    static platform::Defaults& defaults() { return platform::Defaults::standard(); }
    // Stores the time as seconds since 1970, with 86400 to a day: 6.9 days ago is 596160 seconds
    // back. Cases a tenth of a day off a limit have 8640 seconds to spare, so a slow run does not
    // tip them.
    static void history(const std::string& url, std::int64_t count, double daysAgo)
    {
        defaults().setObjectForKey(platform::Value(url), QBTWebPanelChecker::kCurrentURLKey);
        defaults().setIntegerForKey(count, QBTWebPanelChecker::kShowCountKey);
        defaults().setObjectForKey(platform::Value(platform::Date::now().timeIntervalSince1970() - daysAgo * 86400.0),
                                   QBTWebPanelChecker::kShowTimeKey);
    }
    static constexpr const char* kURL = "https://news.example/panel";
};

struct DueCase {
    std::int64_t shown;
    double daysAgo;
    // Comma-separated `count:days` pairs: once shown that many times, the panel waits that many
    // days.
    const char* periods;
    bool due;
};

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class QBTWebPanelDueTest : public QBTWebPanelHistoryTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(QBTWebPanelDueTest, ThePeriodForTheTimesShownMustHavePassed)
{
    // The address must be the one asked about below, since a different one restarts the history
    // and the stored count would go untested.
    history(kURL, GetParam().shown, GetParam().daysAgo);
    EXPECT_EQ(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(kURL, GetParam().periods, ""), GetParam().due);
}

// In these ascending lists the last pair whose count has been reached decides. With
// `0:0,1:7,3:30`, two showings still fall under `1:7`, so 7.1 days suffice; three move on to
// `3:30`, where 29 days are too few. An empty list sets no wait. Malformed pairs are skipped:
// `1:x,1:2:3,2:9` leaves `2:9`, not reached after one showing, so the panel is due, whereas in
// `bad,1:2` the good pair still holds it back after one day.
INSTANTIATE_TEST_SUITE_P(Cases, QBTWebPanelDueTest,
                         ::testing::Values(DueCase{0, 0.0, "0:0,1:7,3:30", true}, DueCase{1, 6.9, "0:0,1:7,3:30", false},
                                           DueCase{1, 7.1, "0:0,1:7,3:30", true}, DueCase{2, 7.1, "0:0,1:7,3:30", true},
                                           DueCase{3, 29.0, "0:0,1:7,3:30", false}, DueCase{5, 30.1, "0:0,1:7,3:30", true},
                                           DueCase{4, 0.0, "", true}, DueCase{1, 0.0, "1:x,1:2:3,2:9", true},
                                           DueCase{1, 1.0, "bad,1:2", false}));

TEST_F(QBTWebPanelHistoryTest, ANewAddressStartsItsHistoryAgainAndASchemeDecides)
{
    history("https://old.example/", 4, 100.0);
    // Four showings 100 days ago would satisfy `1:7` as well, so this result alone does not prove
    // a restart; the three stored values below do.
    EXPECT_TRUE(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(kURL, "0:0,1:7", ""));
    EXPECT_EQ(defaults().stringForKey(QBTWebPanelChecker::kCurrentURLKey), kURL);
    EXPECT_EQ(defaults().integerForKey(QBTWebPanelChecker::kShowCountKey), 0);
    EXPECT_NEAR(defaults().doubleForKey(QBTWebPanelChecker::kShowTimeKey), platform::Date::now().timeIntervalSince1970(), 60.0);
    EXPECT_FALSE(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme("", "", ""));

    qbtest::FakeDesktop desktop;
    desktop.addSchemeHandler("spotify");
    // With no periods given, the scheme alone decides: a plain name asks for a handler to be
    // there, a leading `!` for it to be missing.
    EXPECT_TRUE(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(kURL, "", "spotify"));
    EXPECT_FALSE(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(kURL, "", "!spotify"));
    EXPECT_FALSE(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(kURL, "", "quib-nothing"));
    EXPECT_TRUE(QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(kURL, "", "!quib-nothing"));
}

// Checks whose look-up the test answers; a due panel's page view needs the GUI application.
class QBTWebPanelCheckTest : public QBTWebPanelHistoryTest {
public:
    // Forwards to the GUI suite's hooks instead of deriving from it, because its Test base would
    // clash with the one inherited here.
    static void SetUpTestSuite() { qbtest::GuiApplicationSuite::SetUpTestSuite(); }
    static void TearDownTestSuite() { qbtest::GuiApplicationSuite::TearDownTestSuite(); }

protected:
    QBTWebPanelCheckTest()
    {
        // Keeps the callback so that the test chooses when the answer comes. The returned pointer
        // is empty because there is no running look-up to hold.
        QBTWebPanelChecker::setLookup([this](const std::string& name, QBTWebPanelChecker::Answer answer) {
            names.push_back(name);
            pending = std::move(answer);
            return std::shared_ptr<void>();
        });
    }
    void answer(std::optional<std::vector<std::string>> strings)
    {
        ASSERT_TRUE(pending);
        // `pending` is emptied before the call, so a callback that starts another check can store
        // its own answer there without losing it.
        std::exchange(pending, {})(std::move(strings));
    }
    bool start()
    {
        return QBTWebPanelChecker::startCheckWithCompletionHandler([this](bool dealtWith) { results.push_back(dealtWith); });
    }

    std::vector<std::string> names;
    QBTWebPanelChecker::Answer pending;
    std::vector<bool> results;
};

TEST_F(QBTWebPanelCheckTest, WithoutANameNothingIsLookedUpAndOneLineSaysSo)
{
    defaults().setObjectForKey(platform::Value(std::string("panel.news.example")), QBTWebPanelChecker::kDNSNameSetting);
    // A named check runs to its end first. `names` and `results` must then hold just its entries,
    // which shows that the refused starts below neither look anything up nor call the handler.
    ASSERT_TRUE(start());
    answer(std::vector<std::string>{});
    defaults().removeObjectForKey(QBTWebPanelChecker::kDNSNameSetting);

    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // The counter is not reset by the fixtures, so the test compares against its present value.
    const int before = QBTWebPanelChecker::checksRequested();
    EXPECT_FALSE(start());
    EXPECT_FALSE(start());
    EXPECT_EQ(QBTWebPanelChecker::checksRequested(), before + 2);
    EXPECT_EQ(log.count("Web panels are not looked for: no announcement name is set"), 1u);
    EXPECT_EQ(names, std::vector<std::string>{"panel.news.example"});
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(QBTWebPanelCheckTest, ADuePanelIsCountedBeforeItLoadsAndOneCheckRunsAtATime)
{
    qbtest::FakeDesktop desktop;
    // Nothing listens there: the page fails at once (its showing is covered by the panel's tests).
    const std::string unreachable = "https://127.0.0.1:1/panel";
    defaults().setObjectForKey(platform::Value(std::string("panel.news.example")), QBTWebPanelChecker::kDNSNameSetting);
    ASSERT_TRUE(start());
    EXPECT_FALSE(start());   // one at a time
    // The history is empty, so `0:0` makes the panel due and the count goes from 0 to 1 inside
    // this call.
    answer(std::vector<std::string>{"url=" + unreachable, "p=0:0,1:7"});
    EXPECT_EQ(defaults().integerForKey(QBTWebPanelChecker::kShowCountKey), 1);   // counted before it loads
    EXPECT_FALSE(start());   // the panel's load still belongs to the check
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(desktop.opened().empty());

    ASSERT_TRUE(start());   // shown once: a week must pass
    answer(std::vector<std::string>{"url=" + unreachable, "p=0:0,1:7"});
    // No wait is needed: a panel that is not due ends the check inside the answer and leaves the
    // count alone.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(defaults().integerForKey(QBTWebPanelChecker::kShowCountKey), 1);

    ASSERT_TRUE(start());   // no answer in time, or none at all: nothing
    answer(std::nullopt);
    // That this start succeeds also shows that the unanswered look-up released the checker.
    ASSERT_TRUE(start());
    // Cut at spaces as in the parse cases, this leaves `not` as the address.
    answer(std::vector<std::string>{"url=not a url"});
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, false}));
}

TEST_F(QBTWebPanelCheckTest, AnAnnouncementSetsOnlyThePanelsOwnSettings)
{
    defaults().setObjectForKey(platform::Value(std::string("panel.news.example")), QBTWebPanelChecker::kDNSNameSetting);
    ASSERT_TRUE(start());
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // A key beginning with `ud-` asks to set the default named after it, and an `x-` before the
    // name is dropped. If the look-up name could be set this way, an announcement could move later
    // look-ups elsewhere.
    answer(std::vector<std::string>{"ud-x-QBTWebNotificationCheckDisabled=1", "ud-DJCloudMirrorFolder=/tmp/elsewhere",
                                    "ud-QBTWebPanelDNSName=panel.evil.example", "ud-=2"});
    EXPECT_EQ(defaults().stringForKey("QBTWebNotificationCheckDisabled"), "1");
    EXPECT_EQ(log.count("Setting user default: QBTWebNotificationCheckDisabled=1"), 1u);
    EXPECT_TRUE(defaults().objectForKey("DJCloudMirrorFolder").isNone());
    EXPECT_EQ(defaults().stringForKey(QBTWebPanelChecker::kDNSNameSetting), "panel.news.example");
    // Three entries are turned down, but two lines are logged.
    EXPECT_EQ(log.count("Not setting user default"), 2u);
    EXPECT_EQ(results, std::vector<bool>{false});   // no panel announced
}

}  // namespace
