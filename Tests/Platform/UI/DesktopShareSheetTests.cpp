// The desktop's share sheet: an alert offers the link by mail, in the browser, on the clipboard
// and through the request's own destinations, and only the choice opens anything, through the
// URL opener with the scheme of its kind.
#include "Platform/UI/DesktopShareSheet.h"

#include "Platform/Services/ActivityItemSource.h"
#include "Platform/UI/Pasteboard.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::ShareChannel;

// Puts a recorder in place of the alert presenter, so a share shows nothing on a real screen and
// the test answers the alert itself. The sheet is one shared object for the whole process, so each
// test has to leave it without a pending share.
class DesktopShareSheetTest : public ::testing::Test {
protected:
    // Only a bare pointer is installed. The `alerts` member is initialised before this body runs
    // and keeps the recorder alive for the length of the test.
    DesktopShareSheetTest() { platform::AlertPresenter::installed() = alerts.get(); }
    ~DesktopShareSheetTest() override
    {
        // Answer what is left on screen, so the shared sheet holds no share into the next test.
        for (const auto& alert : alerts->shown)
            if (alert->isVisible()) alert->clickButtonAtIndex(alert->cancelButtonIndex());
        // Cleared here because the members are destroyed after this body, which would leave the
        // presenter pointing at a recorder that is gone.
        platform::AlertPresenter::installed() = nullptr;
    }

    static platform::ShareRequest request(const std::string& link)
    {
        platform::ShareRequest made;
        // Holds `&`, `?` and `=`, which would end the subject or add a second body field in a mail
        // link if they were not percent-encoded.
        made.subject = "My set & more?body=x";
        made.link = platform::URL::fromString(link);
        // The two channels get different texts, so the result shows which one a destination used.
        made.texts = {{ShareChannel::message, "Listen to \"Friday\":"}, {ShareChannel::mail, "Tom & Jerry's set:"}};
        return made;
    }

    qbtest::FakeDesktop desktop;
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

TEST_F(DesktopShareSheetTest, TheChoiceOfTheAlertOpensTheMailOrTheLinkAndCancelOpensNothing)
{
    const struct {
        // The index the alert is answered with: 0 cancels, and 1 to 3 are the mail, link and copy
        // buttons.
        std::int64_t button;
        std::vector<std::string> opened;
    } cases[] = {
        {0, {}},
        {1, {"mailto:?subject=My%20set%20%26%20more%3Fbody%3Dx&body=Tom%20%26%20Jerry%27s%20set%3A%0Ahttps%3A%2F%2Fopen.example%2Fp%2F1%3Fa%3D1"}},
        {2, {"https://open.example/p/1?a=1"}},
        {3, {}},
    };
    // The desktop's list grows over all the cases, so each case compares only what came after this
    // mark. After the mail case it is 1, and the link case then sees just its own entry.
    std::size_t openedBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Makes shown[0] the alert of this case. The alert dropped here was already answered in
        // the round before.
        alerts->shown.clear();
        platform::DesktopShareSheet::shared().share(request("https://open.example/p/1?a=1"));
        ASSERT_EQ(alerts->shown.size(), 1u);
        platform::AlertView& alert = *alerts->shown[0];
        EXPECT_EQ(alert.title(), "My set & more?body=x");
        EXPECT_EQ(alert.message(), "https://open.example/p/1?a=1");
        // Cancel is not in this list, so the title at position 0 belongs to button 1.
        EXPECT_EQ(alert.otherButtonTitles(), (std::vector<std::string>{"Send by Mail", "Open Link", "Copy Link"}));
        alert.clickButtonAtIndex(c.button);
        const std::vector<std::string> opened(desktop.opened().begin() + static_cast<std::ptrdiff_t>(openedBefore),
                                              desktop.opened().end());
        EXPECT_EQ(opened, c.opened);
        openedBefore = desktop.opened().size();
    }
}

TEST_F(DesktopShareSheetTest, ALinkOfAnotherSchemeIsNotOpenedAndANewShareReplacesTheOneOnScreen)
{
    platform::DesktopShareSheet::shared().share(request("https://open.example/first"));
    platform::DesktopShareSheet::shared().share(request("file:///etc/passwd"));
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_FALSE(alerts->shown[0]->isVisible());
    // This alert carried an https link, which button 2 would open, so the empty list at the end
    // proves that a replaced alert is dead. The second click proves that a file link is refused.
    alerts->shown[0]->clickButtonAtIndex(2);   // the replaced alert no longer acts
    alerts->shown[1]->clickButtonAtIndex(2);
    EXPECT_TRUE(desktop.opened().empty());
}

// A destination of the request's own that records what it was given.
class RecordingActivity final : public platform::ShareActivity {
public:
    std::string activityType() const override { return "test.activity.Post"; }
    std::string activityTitle() const override { return "Post"; }
    std::string activityImageName() const override { return "post"; }
    bool canPerformWithActivityItems(const platform::ValueArray& items) const override { return !items.empty(); }
    void prepareWithActivityItems(const platform::ValueArray& items) override { prepared = items; }
    void perform() override { ++performed; }

    platform::ValueArray prepared;
    int performed = 0;
};

// An item source that answers from a table and keeps what was asked.
class TableItemSource final : public platform::Object, public platform::ActivityItemSource {
public:
    std::string subjectForActivityType(const std::string&) const override { return "Sourced subject"; }
    // The type is noted before the lookup, so a question without an entry is recorded too and gets
    // an empty value.
    platform::Value itemForActivityType(const std::string& type) override
    {
        asked.push_back(type);
        const auto item = items.find(type);
        return item == items.end() ? platform::Value() : item->second;
    }
    platform::Value placeholderItem() const override { return {}; }

    std::map<std::string, platform::Value> items;
    std::vector<std::string> asked;
};

TEST_F(DesktopShareSheetTest, TheClipboardTakesTheTextAndTheLinkAndTheRequestsOwnDestinationsFollow)
{
    platform::DesktopShareSheet::shared().share(request("https://open.example/p/1"));
    ASSERT_EQ(alerts->shown.size(), 1u);
    alerts->shown[0]->clickButtonAtIndex(platform::DesktopShareSheet::kCopyButton);
    // The clipboard takes the text meant for the message channel, not the one for mail, with the
    // link on a line of its own.
    EXPECT_EQ(platform::Pasteboard::general().string(), "Listen to \"Friday\":\nhttps://open.example/p/1");
    EXPECT_TRUE(desktop.opened().empty());

    platform::ShareRequest sourced = request("https://open.example/p/2");
    const auto source = platform::make<TableItemSource>();
    // Keyed by activity type: the first key is what RecordingActivity gives as its own type, the
    // second is the type asked for when mail is chosen.
    source->items = {{"test.activity.Post", platform::Value("posted text")},
                     {platform::kShareActivityTypeMail, platform::Value("sourced & plain")}};
    const auto activity = platform::make<RecordingActivity>();
    sourced.itemSource = source;
    sourced.activities = {activity};
    platform::DesktopShareSheet::shared().share(sourced);
    ASSERT_EQ(alerts->shown.size(), 2u);
    // The request's own destinations come after the built-in buttons, so the only one here is
    // last.
    EXPECT_EQ(alerts->shown[1]->otherButtonTitles().back(), "Post");
    alerts->shown[1]->clickButtonAtIndex(platform::DesktopShareSheet::kFirstActivityButton);
    EXPECT_EQ(activity->performed, 1);
    // The item source's text takes the place of the request's texts, and the link still comes from
    // the request itself.
    EXPECT_EQ(activity->prepared, (platform::ValueArray{platform::Value("posted text"), platform::Value(sourced.link)}));

    platform::DesktopShareSheet::shared().share(sourced);
    alerts->shown[2]->clickButtonAtIndex(platform::DesktopShareSheet::kMailButton);
    // Both the subject and the text come from the item source here, in place of those in the
    // request.
    EXPECT_EQ(desktop.opened(), std::vector<std::string>{"mailto:?subject=Sourced%20subject&body=sourced%20%26%20plain%0Ahttps%3A%2F%2Fopen.example%2Fp%2F2"});
    // Two shares led to two questions, each for the destination chosen: showing the alert asks the
    // source nothing.
    EXPECT_EQ(source->asked, (std::vector<std::string>{"test.activity.Post", platform::kShareActivityTypeMail}));
}

}  // namespace
