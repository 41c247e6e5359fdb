// The message that points to another program of the maker: a table of when it is offered, on
// a clock of the test's own (days since its last answer, its count, the machine, an installed
// program, what the settings promote), and what each answer keeps and opens.
#include "Classes/iOS/app/QBTCrossPromotionMessage.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfileOverride.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace crosspromotiontests {

using Message = QBTCrossPromotionMessage;

// Seconds in a day, the unit of the test's clock and of the stored answer date.
constexpr double kDay = 86400.0;
constexpr const char* kTabletPage = "https://store.example/app/lumen";
constexpr const char* kPhonePage = "https://store.example/app/lumen-phone";

// Starts from the desktop profile and changes just the idiom and the core count, the two device
// properties the table varies.
platform::DeviceProfile device(bool tablet, unsigned cores)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.idiom = tablet ? platform::DeviceProfile::Idiom::tablet : platform::DeviceProfile::Idiom::phone;
    profile.coreCount = cores;
    return profile;
}

// Works on the process's standard defaults, so the constructor saves and clears the keys the
// message depends on and the destructor puts them back. Each test thus starts with nothing
// promoted and nothing answered.
class CrossPromotionTest : public ::testing::Test {
protected:
    // The order matters: saved[i] holds the earlier value of kKeys[i]. A further key that a test
    // writes belongs here too, or its value stays in the defaults for later tests.
    static constexpr const char* kKeys[] = {Message::kTitleSetting,           Message::kMessageSetting,
                                            Message::kAppSchemeSetting,       Message::kTabletStorePageSetting,
                                            Message::kPhoneStorePageSetting,  Message::kCountKey,
                                            Message::kDateKey,                platform::Pomvelle::kUseCountKey,
                                            platform::Pomvelle::kSignificantEventCountKey, platform::Pomvelle::kFirstUseDateKey};
    CrossPromotionTest()
    {
        for (const char* key : kKeys) {
            // A key that was absent is saved as a none value, which the destructor takes as the
            // sign to remove the key again rather than store something under it.
            saved.push_back(defaults().objectForKey(key));
            defaults().removeObjectForKey(key);
        }
        // Enough uses and track loads for any in-app message, the first use long ago.
        defaults().setIntegerForKey(5, platform::Pomvelle::kUseCountKey);
        defaults().setIntegerForKey(11, platform::Pomvelle::kSignificantEventCountKey);
        defaults().setDoubleForKey(0.0, platform::Pomvelle::kFirstUseDateKey);
    }
    ~CrossPromotionTest() override
    {
        for (std::size_t i = 0; i < std::size(kKeys); ++i) {
            if (saved[i].isNone()) defaults().removeObjectForKey(kKeys[i]);
            else defaults().setObjectForKey(saved[i], kKeys[i]);
        }
    }
    static platform::Defaults& defaults() { return platform::Defaults::standard(); }
    static void set(const char* key, const std::string& text) { defaults().setObjectForKey(platform::Value(text), key); }
    // Fills in the title, the text, the scheme and both store pages. A case that wants another
    // page must write it after this call, or this call would overwrite it.
    static void promote()
    {
        set(Message::kTitleSetting, "Try Lumen");
        set(Message::kMessageSetting, "Lumen lights your sets.");
        set(Message::kAppSchemeSetting, "lumen");
        set(Message::kTabletStorePageSetting, kTabletPage);
        set(Message::kPhoneStorePageSetting, kPhonePage);
    }

    /// The test's wall clock, in seconds since 1970.
    double now = 2'000'000'000.0;
    std::vector<platform::Value> saved;
    qbtest::FakeDesktop desktop;
};

// One row of the rule table: the state to set up and whether the message is then due. The fields
// from promoted to page are inputs, and due is the expected result.
struct DueCase {
    const char* name;
    bool promoted;
    std::optional<double> answeredDaysAgo;   // none: never answered
    platform::Value count;
    bool tablet;
    unsigned cores;
    bool installed;
    const char* page;   // the device's store page; null: as promoted
    bool due;
};

class CrossPromotionDueTest : public CrossPromotionTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(CrossPromotionDueTest, IsOfferedOnlyWhenEveryRuleHolds)
{
    const DueCase& c = GetParam();
    // Has to stay in scope until both checks are done, because the rules read the device's idiom
    // and core count.
    const platform::DeviceProfileOverride profile(device(c.tablet, c.cores));
    if (c.promoted) promote();
    // Replaces just the page of the device under test; the other device's page keeps its promoted
    // value.
    if (c.page) set(c.tablet ? Message::kTabletStorePageSetting : Message::kPhoneStorePageSetting, c.page);
    // Turns days ago into a stored time: 90 days is 7,776,000 seconds, so the date becomes
    // 2,000,000,000 - 7,776,000 = 1,992,224,000.
    if (c.answeredDaysAgo) defaults().setDoubleForKey(now - *c.answeredDaysAgo * kDay, Message::kDateKey);
    // A none count leaves the key absent, as the constructor made it, which is the state before a
    // first answer.
    if (!c.count.isNone()) defaults().setObjectForKey(c.count, Message::kCountKey);
    if (c.installed) desktop.addSchemeHandler("lumen");
    // The static rule gets the time as an argument, while the message object asks the clock it was
    // given; both must come to the same result.
    EXPECT_EQ(Message::isDue(now), c.due);
    EXPECT_EQ(Message::message([this] { return now; })->conditionsHaveBeenMet(), c.due);
}

using platform::Value;

// The rows fix the limits from both sides. An answer 89.99 days old is 864 seconds short and
// blocks the message, while one exactly 90 days old lets it through. One core is too few and two
// are enough; a count of 1 still allows the message and a count of 2 ends it even after 400 days.
// A count stored as text does not block it.
INSTANTIATE_TEST_SUITE_P(
    Rules, CrossPromotionDueTest,
    ::testing::Values(DueCase{"NothingPromoted", false, std::nullopt, Value(), true, 4, false, nullptr, false},
                      DueCase{"NeverAnswered", true, std::nullopt, Value(), true, 4, false, nullptr, true},
                      DueCase{"OnAPhoneItsOwnPage", true, std::nullopt, Value(), false, 4, false, nullptr, true},
                      DueCase{"NoPageForThisDevice", true, std::nullopt, Value(), false, 4, false, "", false},
                      DueCase{"APageThatIsNotHttps", true, std::nullopt, Value(), true, 4, false, "http://store.example/lumen", false},
                      DueCase{"AnAddressOfAnotherKind", true, std::nullopt, Value(), true, 4, false, "file:///etc/passwd", false},
                      DueCase{"OneCore", true, std::nullopt, Value(), true, 1, false, nullptr, false},
                      DueCase{"AlreadyInstalled", true, std::nullopt, Value(), true, 4, true, nullptr, false},
                      DueCase{"Answered89DaysAgo", true, 89.99, Value(std::int64_t{1}), true, 2, false, nullptr, false},
                      DueCase{"Answered90DaysAgo", true, 90.0, Value(std::int64_t{1}), true, 2, false, nullptr, true},
                      DueCase{"AnsweredTwice", true, 400.0, Value(std::int64_t{2}), true, 4, false, nullptr, false},
                      DueCase{"ADamagedCountCountsAsNone", true, std::nullopt, Value(std::string("lots")), true, 4, false, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One message goes through its answers in sequence, and each step builds on the count and date the
// step before left. The count runs 1 after Learn more, 0 after the reminder, is set to 1 by hand,
// then 2 after No, Thanks and 3 after a close without a button.
TEST_F(CrossPromotionTest, EachAnswerIsKeptAndLearnMoreOpensTheTaggedStorePage)
{
    // A tablet, so the page opened below must be the tablet's and not the phone's.
    const platform::DeviceProfileOverride profile(device(true, 4));
    promote();
    auto alerts = platform::make<qbtest::AlertViewRecorder>();
    // The presenter is given a bare pointer, so the recorder has to outlive the alerts shown here.
    platform::AlertPresenter::installed() = alerts.get();
    // The clock captures the fixture and reads now at each call, so moving now forward ages the
    // answers of this same message.
    const auto message = Message::message([this] { return now; });
    ASSERT_TRUE(message->conditionsHaveBeenMet());
    message->showAlert();
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto alert = alerts->shown[0];
    EXPECT_EQ(alert->title(), "Try Lumen");
    EXPECT_EQ(alert->message(), "Lumen lights your sets.");
    EXPECT_EQ(alert->cancelButtonTitle(), "No, Thanks");
    EXPECT_EQ(alert->otherButtonTitles(), (std::vector<std::string>{"Learn more", "Remind me later"}));

    alert->clickButtonAtIndex(Message::kLearnMoreIndex);
    EXPECT_EQ(defaults().integerForKey(Message::kCountKey), 1);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(Message::kDateKey), now);
    ASSERT_EQ(desktop.opened().size(), 1u);
    // A reverse search limited to position 0 is a prefix test: the address must begin with the
    // tablet page followed by the query.
    EXPECT_EQ(desktop.opened()[0].rfind(std::string(kTabletPage) + "?utm_source=", 0), 0u) << desktop.opened()[0];
    EXPECT_NE(desktop.opened()[0].find("utm_campaign=crossPromotion"), std::string::npos) << desktop.opened()[0];
    EXPECT_FALSE(message->conditionsHaveBeenMet()) << "answered a moment ago";

    // Lands exactly on the 90-day limit, which already counts as due.
    now += 90 * kDay;
    ASSERT_TRUE(message->conditionsHaveBeenMet());
    message->showAlert();
    alerts->shown.back()->clickButtonAtIndex(Message::kRemindMeLaterIndex);
    EXPECT_EQ(defaults().integerForKey(Message::kCountKey), 0) << "a reminder starts the count again";
    // The clock has moved 90 days since Learn more, so this is the date of that first answer. As
    // it was kept, the message is due again at once.
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(Message::kDateKey), now - 90 * kDay) << "and keeps the date";
    EXPECT_TRUE(message->conditionsHaveBeenMet());

    // Puts back the one earlier answer that the reminder wiped, so that the refusal makes the
    // count 2.
    defaults().setIntegerForKey(1, Message::kCountKey);
    message->showAlert();
    alerts->shown.back()->clickButtonAtIndex(Message::kNoThanksIndex);
    EXPECT_EQ(defaults().integerForKey(Message::kCountKey), 2);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(Message::kDateKey), now);
    // Far beyond the 90-day wait, so the date no longer stands in the way and only the count of 2
    // can hold the message back.
    now += 1000 * kDay;
    EXPECT_FALSE(message->conditionsHaveBeenMet()) << "asked twice: never again";
    EXPECT_EQ(desktop.opened().size(), 1u) << "only Learn more opens the page";

    // Calls the answer directly with an index that is none of the buttons. The count goes from 2
    // to 3, and the date stays that of the refusal, 1000 days back.
    Message::answer(-1, now);
    EXPECT_EQ(defaults().integerForKey(Message::kCountKey), 3) << "an alert closed without a button only counts";
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(Message::kDateKey), now - 1000 * kDay);
    // The recorder goes away with this test, so the shared pointer must not keep pointing to it.
    platform::AlertPresenter::installed() = nullptr;
}

}  // namespace crosspromotiontests
