// The desktop's share sheet: an alert offers the link by mail or in the browser, and only the
// choice opens anything, through the URL opener with the scheme of its kind.
#include "Platform/UI/DesktopShareSheet.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ShareChannel;

class DesktopShareSheetTest : public ::testing::Test {
protected:
    DesktopShareSheetTest() { platform::AlertPresenter::installed() = alerts.get(); }
    ~DesktopShareSheetTest() override
    {
        // Answer what is left on screen, so the shared sheet holds no share into the next test.
        for (const auto& alert : alerts->shown)
            if (alert->isVisible()) alert->clickButtonAtIndex(alert->cancelButtonIndex());
        platform::AlertPresenter::installed() = nullptr;
    }

    static platform::ShareRequest request(const std::string& link)
    {
        platform::ShareRequest made;
        made.subject = "My set & more?body=x";
        made.link = platform::URL::fromString(link);
        made.texts = {{ShareChannel::message, "Listen to \"Friday\":"}, {ShareChannel::mail, "<html><body>x</body></html>"}};
        return made;
    }

    qbtest::FakeDesktop desktop;
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

TEST_F(DesktopShareSheetTest, TheChoiceOfTheAlertOpensTheMailOrTheLinkAndCancelOpensNothing)
{
    const struct {
        std::int64_t button;
        std::vector<std::string> opened;
    } cases[] = {
        {0, {}},
        {1, {"mailto:?subject=My%20set%20%26%20more%3Fbody%3Dx&body=Listen%20to%20%22Friday%22%3A%0Ahttps%3A%2F%2Fopen.example%2Fp%2F1%3Fa%3D1"}},
        {2, {"https://open.example/p/1?a=1"}},
    };
    std::size_t openedBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        alerts->shown.clear();
        platform::DesktopShareSheet::shared().share(request("https://open.example/p/1?a=1"));
        ASSERT_EQ(alerts->shown.size(), 1u);
        platform::AlertView& alert = *alerts->shown[0];
        EXPECT_EQ(alert.title(), "My set & more?body=x");
        EXPECT_EQ(alert.message(), "https://open.example/p/1?a=1");
        ASSERT_EQ(alert.otherButtonTitles().size(), 2u);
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
    alerts->shown[0]->clickButtonAtIndex(2);   // the replaced alert no longer acts
    alerts->shown[1]->clickButtonAtIndex(2);
    EXPECT_TRUE(desktop.opened().empty());
}

}  // namespace
