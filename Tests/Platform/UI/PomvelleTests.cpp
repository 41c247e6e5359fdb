/*
 * Drives the in-app messages and the rating prompt through what they depend on: counts, dates and
 * flags in the standard defaults, a network probe and the installed alert presenter. The messages,
 * defaults, probe and presenter are shared by the whole process, so the fixture sets them to a
 * known start and puts them back afterwards. A test sets the stored values, reports a launch, an
 * event or a return to the foreground or asks for a message directly, then looks at the recorded
 * alerts and at what was stored.
 */
#include "Platform/UI/Pomvelle.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Net/NetworkReachability.h"
#include "Platform/UI/ApplicationNotifications.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Pomvelle;
using platform::PomvelleMessage;

// The in-app messages over the counts a test sets, with the alerts recorded.
class PomvelleTest : public ::testing::Test {
protected:
    // Starts from a state in which nothing holds a message back: the network is there, the counts
    // are just high enough, no alert has been shown and the first use is unknown. The stored
    // values are saved before the first of them is overwritten.
    PomvelleTest()
    {
        Pomvelle::removeAllMessages();
        platform::AlertPresenter::installed() = alerts.get();
        platform::NetworkReachability::setProbe([this] { return reachable; });
        for (const char* key : kKeys) saved.push_back(defaults().objectForKey(key));
        for (const char* key : kRatingKeys) defaults().removeObjectForKey(key);
        // The lowest counts that pass: the threshold cases below show 4 uses or 10 events failing.
        setCounts(5, 11);
        defaults().removeObjectForKey(Pomvelle::kLastAlertDateKey);
        // Zero stands for an unknown first use, which does not hold a message back.
        defaults().setObjectForKey(platform::Value(0.0), Pomvelle::kFirstUseDateKey);
    }
    // A visible rating prompt is hidden first, while the recorder is still installed. The
    // presenter and the probe are then taken out because they point into this fixture, which is
    // about to go.
    ~PomvelleTest() override
    {
        if (Pomvelle::ratingPrompt()->alertIsVisible()) Pomvelle::ratingPrompt()->hideAlert();
        Pomvelle::removeAllMessages();
        platform::AlertPresenter::installed() = nullptr;
        platform::NetworkReachability::setProbe({});
        // These keys are cleared and not restored; the constructor did not save them.
        for (const char* key : kRatingKeys) defaults().removeObjectForKey(key);
        for (std::size_t i = 0; i < std::size(kKeys); ++i) {
            // A key that had no value before is removed again, not stored as an empty one.
            if (saved[i].isNone()) defaults().removeObjectForKey(kKeys[i]);
            else defaults().setObjectForKey(saved[i], kKeys[i]);
        }
    }
    static platform::Defaults& defaults() { return platform::Defaults::standard(); }
    static void setCounts(std::int64_t uses, std::int64_t events)
    {
        defaults().setIntegerForKey(uses, Pomvelle::kUseCountKey);
        defaults().setIntegerForKey(events, Pomvelle::kSignificantEventCountKey);
    }
    // Builds a message whose condition is read through the pointer at each check, so a test can
    // flip its flag after adding the message; the flag must live as long as checks are made. An
    // answer is noted as the title and the button's index, such as "second 1".
    platform::Ref<PomvelleMessage> message(std::string title, bool* condition)
    {
        auto made = PomvelleMessage::message();
        made->setConditionsCheck([condition] { return *condition; });
        made->setAlert([title] { return platform::make<platform::AlertView>(title, "", "No", std::vector<std::string>{"Yes"}); });
        made->setAlertHandler([this, title](platform::AlertView&, std::int64_t index) { answers.push_back(title + " " + std::to_string(index)); });
        return made;
    }

    static double daysAgo(double days) { return platform::Date::now().timeIntervalSince1970() - days * 86400.0; }

    // The order matters: saved holds the earlier values by the same index.
    static constexpr const char* kKeys[] = {Pomvelle::kUseCountKey, Pomvelle::kSignificantEventCountKey,
                                            Pomvelle::kLastAlertDateKey, Pomvelle::kFirstUseDateKey, Pomvelle::kCurrentVersionKey};
    // The review page is among them, so a test that does not set it gets no rating prompt beside
    // its own messages.
    static constexpr const char* kRatingKeys[] = {Pomvelle::kRatedCurrentVersionKey, Pomvelle::kDeclinedToRateKey,
                                                  Pomvelle::kReminderRequestDateKey, Pomvelle::kReviewURLSetting};
    static constexpr const char* kReviewPage = "https://reviews.example/quib";
    // True or false is the probe's answer; an empty value means that the state could not be found
    // out, which is logged as an error.
    std::optional<bool> reachable = true;
    std::vector<platform::Value> saved;
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
    std::vector<std::string> answers;
};

TEST_F(PomvelleTest, TheFirstMessageWhoseConditionsHoldShowsAndFiveDaysPassBeforeTheNext)
{
    // Second and third both hold, so it is the order of adding that decides between them.
    bool first = false, second = true, third = true;
    Pomvelle::addMessage(message("first", &first));
    Pomvelle::addMessage(message("second", &second));
    Pomvelle::addMessage(message("third", &third));
    Pomvelle::showMessageIfAny();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), "second");
    Pomvelle::showMessageIfAny();   // never a second while one shows
    EXPECT_EQ(alerts->shown.size(), 1u);

    alerts->shown[0]->clickButtonAtIndex(1);
    EXPECT_EQ(answers, std::vector<std::string>{"second 1"});
    // Answering releases the alert, so the message no longer holds one.
    EXPECT_EQ(Pomvelle::messages()[1]->alertView(), nullptr);
    Pomvelle::showMessageIfAny();   // shown a moment ago: the pause holds
    EXPECT_EQ(alerts->shown.size(), 1u);

    // Moves the last alert to one second beyond the pause, in place of waiting for it.
    defaults().setObjectForKey(platform::Value(platform::Date::now().timeIntervalSince1970() - Pomvelle::kSecondsBetweenMessages - 1.0),
                               Pomvelle::kLastAlertDateKey);
    // Takes the second message out of the running, so the third is the next whose condition holds.
    second = false;
    Pomvelle::appLaunched(false);   // a report that may not prompt only counts
    EXPECT_EQ(alerts->shown.size(), 1u);
    Pomvelle::appEnteredForeground(true);
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[1]->title(), "third");
    // Hides the alert from the message's side, without a click, so the answer handler must stay
    // silent.
    Pomvelle::messages()[2]->hideAlert();
    ASSERT_EQ(alerts->dismissed.size(), 2u);   // the answered one, then the hidden one
    EXPECT_EQ(alerts->dismissed[1], alerts->shown[1]);
    EXPECT_FALSE(Pomvelle::messages()[2]->alertIsVisible());
    EXPECT_EQ(answers.size(), 1u);   // hidden without an answer
}

struct ThresholdCase {
    const char* name;
    std::int64_t uses;
    std::int64_t events;
    double daysSinceFirstUse;   // < 0: no first use known
    bool met;
};

class PomvelleThresholdTest : public PomvelleTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(PomvelleThresholdTest, ConditionsNeedMoreUsesAndEventsThanTheThresholdsAndTheDays)
{
    const ThresholdCase& c = GetParam();
    setCounts(c.uses, c.events);
    const double now = platform::Date::now().timeIntervalSince1970();
    // A negative number of days is stored as 0.0, the value for an unknown first use.
    defaults().setObjectForKey(platform::Value(c.daysSinceFirstUse < 0 ? 0.0 : now - c.daysSinceFirstUse * 86400.0),
                               Pomvelle::kFirstUseDateKey);
    auto subject = PomvelleMessage::message();
    // With 3 days asked for, a first use 4 days ago passes and one 2 days ago does not.
    subject->setDaysUntilPrompt(3.0f);
    EXPECT_EQ(subject->conditionsHaveBeenMet(), c.met);
    // In the cases that were met a moment ago, this shows that the message's own check can still
    // refuse.
    subject->setConditionsCheck([] { return false; });
    EXPECT_FALSE(subject->conditionsHaveBeenMet());
}

// Apart from the first, each case changes one value of a passing set: 5 uses pass and 4 fail, 11
// events pass and 10 fail. An unknown first use passes although 3 days are asked for.
INSTANTIATE_TEST_SUITE_P(Cases, PomvelleThresholdTest,
                         ::testing::Values(ThresholdCase{"AllMet", 5, 11, 4.0, true},
                                           ThresholdCase{"FourUses", 4, 11, 4.0, false},
                                           ThresholdCase{"TenEvents", 5, 10, 4.0, false},
                                           ThresholdCase{"TwoDays", 5, 11, 2.0, false},
                                           ThresholdCase{"NoFirstUse", 5, 11, -1.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PomvelleTest, APresenterThatShowsItsOwnInterfaceTakesTheAlertsPlace)
{
    bool condition = true;
    auto own = message("own", &condition);
    int presented = 0;
    // Returns true on the first call, meaning it has shown something itself, and false from then
    // on.
    own->setAlertPresenter([&] { return ++presented == 1; });
    Pomvelle::addMessage(own);
    Pomvelle::showMessageIfAny();
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(alerts->shown.empty());
    // Asks the message directly, so the presenter is called a second time and now returns false.
    own->showAlert();   // the presenter declines: the alert shows
    EXPECT_EQ(alerts->shown.size(), 1u);
}

// The rating prompt's pauses: five days after any message, two after "Remind me later"; a
// declined or rated version is never asked again.
struct RatingRuleCase {
    const char* name;
    double lastMessageDaysAgo;   // < 0: none shown yet
    double reminderDaysAgo;      // < 0: never asked to remind
    bool declined;
    bool rated;
    bool shown;
};

class PomvelleRatingRuleTest : public PomvelleTest, public ::testing::WithParamInterface<RatingRuleCase> {};

// No message is added, so an alert that shows can only be the rating prompt. The fixture's counts
// already pass, which leaves the pauses and the two flags to decide.
TEST_P(PomvelleRatingRuleTest, TheRatingPromptWaitsForItsPauses)
{
    const RatingRuleCase& c = GetParam();
    defaults().setObjectForKey(platform::Value(std::string(kReviewPage)), Pomvelle::kReviewURLSetting);
    // A negative age writes nothing; the constructor has already removed both dates.
    if (c.lastMessageDaysAgo >= 0) defaults().setObjectForKey(platform::Value(daysAgo(c.lastMessageDaysAgo)), Pomvelle::kLastAlertDateKey);
    if (c.reminderDaysAgo >= 0) defaults().setObjectForKey(platform::Value(daysAgo(c.reminderDaysAgo)), Pomvelle::kReminderRequestDateKey);
    defaults().setBoolForKey(c.declined, Pomvelle::kDeclinedToRateKey);
    defaults().setBoolForKey(c.rated, Pomvelle::kRatedCurrentVersionKey);
    Pomvelle::showMessageIfAny();
    ASSERT_EQ(alerts->shown.size(), c.shown ? 1u : 0u);
    if (!c.shown) return;
    EXPECT_EQ(alerts->shown[0]->title(), "Rate quib");
    EXPECT_EQ(alerts->shown[0]->cancelButtonTitle(), "No, Thanks");
    EXPECT_EQ(alerts->shown[0]->otherButtonTitles(), (std::vector<std::string>{"Yes, Rate quib", "Remind me later"}));
    EXPECT_NE(alerts->shown[0]->message().find("quib"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PomvelleRatingRuleTest,
                         ::testing::Values(RatingRuleCase{"NothingYet", -1, -1, false, false, true},
                                           RatingRuleCase{"MessageFourDaysAgo", 4.9, -1, false, false, false},
                                           RatingRuleCase{"MessageFiveDaysAgo", 5.1, -1, false, false, true},
                                           RatingRuleCase{"RemindedADayAgo", -1, 1.9, false, false, false},
                                           RatingRuleCase{"RemindedTwoDaysAgo", -1, 2.1, false, false, true},
                                           RatingRuleCase{"Declined", -1, -1, true, false, false},
                                           RatingRuleCase{"Rated", -1, -1, false, true, false},
                                           RatingRuleCase{"RatedLongAgoMessage", 30, 30, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through the three answers in turn. Each must leave its own key behind, and only rating may
// open a page.
TEST_F(PomvelleTest, TheRatingPromptsAnswersAreKeptAndRatingOpensTheReviewPage)
{
    defaults().setObjectForKey(platform::Value(std::string(kReviewPage)), Pomvelle::kReviewURLSetting);
    qbtest::FakeDesktop desktop;
    const struct {
        std::int64_t button;
        const char* key;
        std::vector<std::string> opened;
    } cases[] = {
        {Pomvelle::kDeclineButton, Pomvelle::kDeclinedToRateKey, {}},
        {Pomvelle::kRateButton, Pomvelle::kRatedCurrentVersionKey, {kReviewPage}},
        {Pomvelle::kRemindButton, Pomvelle::kReminderRequestDateKey, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Drops the answer of the round before but keeps the review page, without which no prompt
        // would show.
        for (const char* key : kRatingKeys)
            if (std::string(key) != Pomvelle::kReviewURLSetting) defaults().removeObjectForKey(key);
        defaults().removeObjectForKey(Pomvelle::kLastAlertDateKey);
        alerts->shown.clear();
        // The desktop's list grows over the rounds, so only what was added after this point is
        // compared.
        const std::size_t openedBefore = desktop.opened().size();
        Pomvelle::showMessageIfAny();
        ASSERT_EQ(alerts->shown.size(), 1u);
        alerts->shown[0]->clickButtonAtIndex(c.button);
        EXPECT_FALSE(defaults().objectForKey(c.key).isNone());
        EXPECT_EQ(std::vector<std::string>(desktop.opened().begin() + static_cast<std::ptrdiff_t>(openedBefore), desktop.opened().end()),
                  c.opened);
        // Showing the prompt started the five-day pause. It is lifted here, so that the answer
        // alone explains why nothing shows next.
        defaults().removeObjectForKey(Pomvelle::kLastAlertDateKey);
        alerts->shown.clear();
        Pomvelle::showMessageIfAny();   // each answer keeps the prompt away
        EXPECT_TRUE(alerts->shown.empty());
    }
    // Without a review page there is nothing to rate: no prompt.
    for (const char* key : kRatingKeys) defaults().removeObjectForKey(key);
    // The answers and the pause have been cleared as well, so the missing page is what holds the
    // prompt back.
    Pomvelle::showMessageIfAny();
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(PomvelleTest, ANewVersionStartsItsCountsAgainAndATrackLoadLeavesTheFirstUseUnknown)
{
    // The first round reports a launch, the second an event; either may be the first thing a new
    // version does.
    for (const bool event : {false, true}) {
        SCOPED_TRACE(event);
        // Differs from the running version, so the next report must throw away everything stored
        // below.
        defaults().setObjectForKey(platform::Value(std::string("an older version")), Pomvelle::kCurrentVersionKey);
        defaults().setBoolForKey(true, Pomvelle::kDeclinedToRateKey);
        defaults().setBoolForKey(true, Pomvelle::kRatedCurrentVersionKey);
        defaults().setObjectForKey(platform::Value(daysAgo(1)), Pomvelle::kReminderRequestDateKey);
        defaults().setObjectForKey(platform::Value(daysAgo(1)), Pomvelle::kLastAlertDateKey);
        setCounts(40, 90);
        if (event) Pomvelle::userDidSignificantEvent(false);
        else Pomvelle::appLaunched(false);
        EXPECT_EQ(defaults().stringForKey(Pomvelle::kCurrentVersionKey), Pomvelle::bundleVersion());
        // The report that finds the new version is itself counted: 40 uses and 90 events become 1
        // and 0 after a launch, 0 and 1 after an event.
        EXPECT_EQ(Pomvelle::useCount(), event ? 0 : 1);
        EXPECT_EQ(Pomvelle::significantEventCount(), event ? 1 : 0);
        // A launch dates the first use, an event does not, so the date is still zero in the event
        // round.
        EXPECT_EQ(Pomvelle::storedDate(Pomvelle::kFirstUseDateKey) == 0.0, event);
        EXPECT_FALSE(Pomvelle::storedFlag(Pomvelle::kDeclinedToRateKey));
        EXPECT_FALSE(Pomvelle::storedFlag(Pomvelle::kRatedCurrentVersionKey));
        EXPECT_EQ(Pomvelle::storedDate(Pomvelle::kReminderRequestDateKey), 0.0);
        EXPECT_EQ(Pomvelle::storedDate(Pomvelle::kLastAlertDateKey), 0.0);
    }
    // The same version counts on; a use dates the first use still unknown.
    Pomvelle::appLaunched(false);
    Pomvelle::userDidSignificantEvent(false);
    // Goes on from the event round, which left 0 uses and 1 event: one more of each makes 1 and 2.
    EXPECT_EQ(Pomvelle::useCount(), 1);
    EXPECT_EQ(Pomvelle::significantEventCount(), 2);
    // The date was taken a little earlier than this check, so up to a minute of difference is
    // allowed.
    EXPECT_NEAR(Pomvelle::storedDate(Pomvelle::kFirstUseDateKey), daysAgo(0), 60.0);
    EXPECT_TRUE(alerts->shown.empty());   // reports that may not prompt only count
}

struct DamageCase {
    const char* name;
    const char* key;
    platform::Value damaged;
};

class PomvelleDamageTest : public PomvelleTest, public ::testing::WithParamInterface<DamageCase> {};

// Stores good values, damages one of them and reads them all: the damaged one must come back as
// zero or false, be removed and be logged, while the others keep their values.
TEST_P(PomvelleDamageTest, ADamagedValueStartsAgainAlone)
{
    const DamageCase& c = GetParam();
    // Marks the stored values as this version's own; otherwise the launch at the end would start
    // every count again.
    defaults().setObjectForKey(platform::Value(Pomvelle::bundleVersion()), Pomvelle::kCurrentVersionKey);
    setCounts(7, 12);
    defaults().setObjectForKey(platform::Value(daysAgo(3)), Pomvelle::kFirstUseDateKey);
    defaults().setBoolForKey(true, Pomvelle::kDeclinedToRateKey);
    // Has to come after the good values, since it overwrites one of them.
    defaults().setObjectForKey(c.damaged, c.key);
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Each value is read once and kept, because reading a damaged one removes it and writes the
    // warning that is counted below.
    const std::int64_t uses = Pomvelle::storedCount(Pomvelle::kUseCountKey);
    const std::int64_t events = Pomvelle::storedCount(Pomvelle::kSignificantEventCountKey);
    const double firstUse = Pomvelle::storedDate(Pomvelle::kFirstUseDateKey);
    const bool declined = Pomvelle::storedFlag(Pomvelle::kDeclinedToRateKey);
    const std::string key = c.key;
    EXPECT_EQ(uses, key == Pomvelle::kUseCountKey ? 0 : 7);
    EXPECT_EQ(events, key == Pomvelle::kSignificantEventCountKey ? 0 : 12);
    EXPECT_EQ(firstUse == 0.0, key == Pomvelle::kFirstUseDateKey);
    EXPECT_EQ(declined, key != Pomvelle::kDeclinedToRateKey);
    EXPECT_TRUE(defaults().objectForKey(c.key).isNone());
    EXPECT_EQ(log.count("Warning: the setting " + key), 1u);
    Pomvelle::appLaunched(false);   // counting goes on from where the damage left it
    // Gives 8 where the count of 7 was intact, and 1 where it was the damaged value.
    EXPECT_EQ(Pomvelle::useCount(), uses + 1);
}

// Covers values of the wrong kind as well as numbers out of range: a negative or fractional count,
// a date before zero and a flag that is neither 0 nor 1.
INSTANTIATE_TEST_SUITE_P(Cases, PomvelleDamageTest,
                         ::testing::Values(DamageCase{"UsesAsText", Pomvelle::kUseCountKey, platform::Value("many")},
                                           DamageCase{"UsesNegative", Pomvelle::kUseCountKey, platform::Value(-3)},
                                           DamageCase{"UsesFraction", Pomvelle::kUseCountKey, platform::Value(2.5)},
                                           DamageCase{"EventsAsList", Pomvelle::kSignificantEventCountKey,
                                                      platform::Value(platform::ValueArray{platform::Value(1)})},
                                           DamageCase{"FirstUseAsText", Pomvelle::kFirstUseDateKey, platform::Value("yesterday")},
                                           DamageCase{"FirstUseNegative", Pomvelle::kFirstUseDateKey, platform::Value(-1.0)},
                                           DamageCase{"DeclinedAsText", Pomvelle::kDeclinedToRateKey, platform::Value("yes")},
                                           DamageCase{"DeclinedAsTwo", Pomvelle::kDeclinedToRateKey, platform::Value(2)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PomvelleTest, NothingShowsWithoutTheNetworkAndResigningActiveHidesWithoutThePause)
{
    bool condition = true;
    Pomvelle::addMessage(message("news", &condition));
    reachable = false;
    Pomvelle::showMessageIfAny();
    EXPECT_TRUE(alerts->shown.empty());
    // An attempt that showed nothing must not start the pause, or the message would stay away for
    // days after the network is back.
    EXPECT_TRUE(defaults().objectForKey(Pomvelle::kLastAlertDateKey).isNone());
    reachable = std::nullopt;
    {
        // Kept to this block, so the error is counted for this one attempt.
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        Pomvelle::showMessageIfAny();
        EXPECT_EQ(log.count("Error: Could not recover network reachability flags"), 1u);
    }
    EXPECT_TRUE(alerts->shown.empty());

    reachable = true;
    Pomvelle::showMessageIfAny();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_FALSE(defaults().objectForKey(Pomvelle::kLastAlertDateKey).isNone());
    // Stands in for the application losing the focus while the alert is up.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(alerts->shown[0]->isVisible());
    EXPECT_TRUE(defaults().objectForKey(Pomvelle::kLastAlertDateKey).isNone());   // no five-day pause
    EXPECT_TRUE(answers.empty());
    // With the date gone and the condition still true, the same message comes back at once.
    Pomvelle::showMessageIfAny();
    EXPECT_EQ(alerts->shown.size(), 2u);
}

}  // namespace
