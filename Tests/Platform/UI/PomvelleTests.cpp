#include "Platform/UI/Pomvelle.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"

#include "Support/AlertViewRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Pomvelle;
using platform::PomvelleMessage;

// The in-app messages over the counts a test sets, with the alerts recorded.
class PomvelleTest : public ::testing::Test {
protected:
    PomvelleTest()
    {
        Pomvelle::removeAllMessages();
        platform::AlertPresenter::installed() = alerts.get();
        for (const char* key : kKeys) saved.push_back(defaults().objectForKey(key));
        setCounts(5, 11);
        defaults().removeObjectForKey(Pomvelle::kLastAlertDateKey);
        defaults().setObjectForKey(platform::Value(0.0), Pomvelle::kFirstUseDateKey);
    }
    ~PomvelleTest() override
    {
        Pomvelle::removeAllMessages();
        platform::AlertPresenter::installed() = nullptr;
        for (std::size_t i = 0; i < std::size(kKeys); ++i) {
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
    platform::Ref<PomvelleMessage> message(std::string title, bool* condition)
    {
        auto made = PomvelleMessage::message();
        made->setConditionsCheck([condition] { return *condition; });
        made->setAlert([title] { return platform::make<platform::AlertView>(title, "", "No", std::vector<std::string>{"Yes"}); });
        made->setAlertHandler([this, title](platform::AlertView&, std::int64_t index) { answers.push_back(title + " " + std::to_string(index)); });
        return made;
    }

    static constexpr const char* kKeys[] = {Pomvelle::kUseCountKey, Pomvelle::kSignificantEventCountKey,
                                            Pomvelle::kLastAlertDateKey, Pomvelle::kFirstUseDateKey};
    std::vector<platform::Value> saved;
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
    std::vector<std::string> answers;
};

TEST_F(PomvelleTest, TheFirstMessageWhoseConditionsHoldShowsAndFiveDaysPassBeforeTheNext)
{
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
    EXPECT_EQ(Pomvelle::messages()[1]->alertView(), nullptr);
    Pomvelle::showMessageIfAny();   // shown a moment ago: the pause holds
    EXPECT_EQ(alerts->shown.size(), 1u);

    defaults().setObjectForKey(platform::Value(platform::Date::now().timeIntervalSince1970() - Pomvelle::kSecondsBetweenMessages - 1.0),
                               Pomvelle::kLastAlertDateKey);
    second = false;
    Pomvelle::appLaunched(false);   // a report that may not prompt only counts
    EXPECT_EQ(alerts->shown.size(), 1u);
    Pomvelle::appEnteredForeground(true);
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[1]->title(), "third");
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
    defaults().setObjectForKey(platform::Value(c.daysSinceFirstUse < 0 ? 0.0 : now - c.daysSinceFirstUse * 86400.0),
                               Pomvelle::kFirstUseDateKey);
    auto subject = PomvelleMessage::message();
    subject->setDaysUntilPrompt(3.0f);
    EXPECT_EQ(subject->conditionsHaveBeenMet(), c.met);
    subject->setConditionsCheck([] { return false; });
    EXPECT_FALSE(subject->conditionsHaveBeenMet());
}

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
    own->setAlertPresenter([&] { return ++presented == 1; });
    Pomvelle::addMessage(own);
    Pomvelle::showMessageIfAny();
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(alerts->shown.empty());
    own->showAlert();   // the presenter declines: the alert shows
    EXPECT_EQ(alerts->shown.size(), 1u);
}

}  // namespace
