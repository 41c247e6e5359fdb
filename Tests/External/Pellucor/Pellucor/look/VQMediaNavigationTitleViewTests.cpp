/*
 * Checks the font, position and colour of a navigation title and the information line under it,
 * for phones and tablets. The fixture swaps the current device profile, which is shared by the
 * whole process, then builds a window and a title view under it. The tests set texts and read
 * label frames without drawing a frame, so they rely on the view being laid out by then. Profile
 * and theme are put back after each test.
 */
#include "Pellucor/look/VQMediaNavigationTitleView.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class VQMediaNavigationTitleViewTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override { _saved = DeviceProfile::current(); }
    void TearDown() override
    {
        DeviceProfile::setCurrent(_saved);
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }

    /// A title view of 200 × 44 in a window of `screen`, as `idiom`.
    Ref<VQMediaNavigationTitleView> titleViewOn(DeviceProfile::Idiom idiom, Size screen)
    {
        // Starts from the saved profile, so only the idiom differs from the suite's usual device.
        DeviceProfile profile = _saved;
        profile.idiom = idiom;
        // Set before the window and the view are made, so both are built under the requested
        // idiom.
        DeviceProfile::setCurrent(profile);
        _window = make<Window>(Rect{0, 0, screen.width, screen.height});
        auto view = make<VQMediaNavigationTitleView>(Rect{0, 0, 200, 44});
        _window->addSubview(view);
        return view;
    }

    DeviceProfile _saved;
    // Held by the fixture so that the window outlives titleViewOn, which returns only the view.
    Ref<Window> _window;
};

TEST_F(VQMediaNavigationTitleViewTest, APhoneInLandscapeSetsASmallerTitleOverTheLine)
{
    const auto view = titleViewOn(DeviceProfile::Idiom::phone, {568, 320});
    view->setTitle("Queue");
    view->setInfo(std::string("1:02:03 left"));
    EXPECT_DOUBLE_EQ(view->titleLabel()->font()->pointSize(), 16);
    const Rect line = view->infoLabel()->frame();
    EXPECT_DOUBLE_EQ(line.maxY(), 44 - 8);
    // Where the title would stand alone, rounded down to a whole point: a label 20 high gives 12.
    // The information line then lifts it by 7, to 5.
    const double centredY = std::floor((44 - view->titleLabel()->frame().height) / 2);
    EXPECT_DOUBLE_EQ(view->titleLabel()->frame().y, centredY - 7);
    EXPECT_EQ(view->infoLabel()->superview().get(), view.get());
}

TEST_F(VQMediaNavigationTitleViewTest, ATabletKeepsTheHeadlineAndRemovingTheLineRecentres)
{
    const auto view = titleViewOn(DeviceProfile::Idiom::tablet, {1024, 768});
    view->setTitle("Queue");
    view->setInfo(std::string("12 songs"));
    EXPECT_DOUBLE_EQ(view->titleLabel()->font()->pointSize(), 17);
    EXPECT_DOUBLE_EQ(view->infoLabel()->frame().maxY(), 44 - 6);
    // Clearing the text takes the label out of the view altogether, and the title returns to the
    // centre with the full width of 200.
    view->setInfo(std::nullopt);
    EXPECT_EQ(view->infoLabel()->superview(), nullptr);
    EXPECT_DOUBLE_EQ(view->titleLabel()->frame().y, std::floor((44 - view->titleLabel()->frame().height) / 2));
    EXPECT_DOUBLE_EQ(view->titleLabel()->frame().width, 200);
}

TEST_F(VQMediaNavigationTitleViewTest, FitsTheWiderTextAtTheHeightAsked)
{
    const auto view = titleViewOn(DeviceProfile::Idiom::tablet, {1024, 768});
    view->setTitle("A");
    view->setInfo(std::string("A much longer information line"));
    const Size fitted = view->sizeThatFits({500, 30});
    // The height asked for comes back unchanged, while the width is that of the longer text, here
    // the information line.
    EXPECT_DOUBLE_EQ(fitted.height, 30);
    EXPECT_DOUBLE_EQ(fitted.width, view->infoLabel()->sizeThatFits({500, 30}).width);
}

TEST_F(VQMediaNavigationTitleViewTest, TheThemeColoursBothLines)
{
    // The theme is in place before the view gets its style name, so the colours are there to read
    // at once.
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7DarkTheme>());
    const auto view = titleViewOn(DeviceProfile::Idiom::tablet, {1024, 768});
    view->setThemeStyleName(Value("navigationTitleViewStyles"));
    EXPECT_EQ(view->titleLabel()->textColor()->argb(), 0xFFFFFFFFu);
    EXPECT_EQ(view->infoLabel()->textColor()->argb(), Color::rgb(0.616, 0.635, 0.671)->argb());
}

}  // namespace
