#include "Classes/iOS/screens/DJTPellucor.h"

#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/model/DJModel.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace {

using platform::Ref;

/// Shows popovers in the test's window, as the application delegate does.
class WindowPopoverPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = platform::make<platform::PopoverController>(controller);
        _popover->presentFromRect(rect, view, arrows, false);
        ++presentations;
    }
    Ref<platform::PopoverController> currentPopoverController() const override { return _popover; }
    void dismissPopover(bool animated) override
    {
        if (_popover) _popover->dismiss(animated);
    }
    int presentations = 0;

private:
    Ref<platform::PopoverController> _popover;
};

class DJTPellucorPopoverTest : public qbtest::GuiApplicationSuite {
protected:
    DJTPellucorPopoverTest()
    {
        window->addSubview(source->view());
        source->view()->setFrame({0, 0, 800, 600});
        QBTPopoverPresenter::applicationPresenter() = presenter.get();
    }
    ~DJTPellucorPopoverTest() override
    {
        bridge().dismissLibrary();
        bridge().applicationDidEnterBackground();
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        for (const std::string& key : {DJTPellucor::kDisplayModeSetting, DJTPellucor::kThemeStyleSetting})
            platform::Defaults::standard().removeObjectForKey(key);
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }
    static DJTPellucor& bridge() { return DJTPellucor::defaultLibrary(); }
    Ref<platform::PopoverController> popover() const { return presenter->currentPopoverController(); }
    static std::uint32_t colourOf(const Ref<platform::Color>& color) { return color ? color->argb() : 0; }

    Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 800, 600});
    Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    Ref<WindowPopoverPresenter> presenter = platform::make<WindowPopoverPresenter>();
};

TEST_F(DJTPellucorPopoverTest, ThePopoverWearsTheThemesColourAndADisplayModeSwitchIsKept)
{
    bridge().chooseTrack(*source, {380, 560, 40, 30}, platform::PopoverArrow::any, *DJModel::sharedDJModel().turntable1(),
                         DJTPellucor::kMediaTypeAny);
    ASSERT_TRUE(popover() && popover()->isPopoverVisible());
    const std::uint32_t light = colourOf(platform::Color::white(1.0));
    const std::uint32_t dark = colourOf(platform::Color::rgb(0.043, 0.047, 0.051));
    EXPECT_EQ(colourOf(popover()->backgroundColor()), light);

    VQPellucorViewController& library = *bridge().libraryViewController();
    library.setThemeStyle(1);
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kThemeStyleSetting), 1);
    EXPECT_EQ(colourOf(popover()->backgroundColor()), dark);

    library.toggleDisplayMode();
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kDisplayModeSetting), 1);
    EXPECT_EQ(bridge().pellucorDisplayMode(), 1);
    EXPECT_FALSE(popover()->isPopoverVisible());
    EXPECT_TRUE(bridge().isShowingLibrary());

    library.toggleDisplayMode();
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kDisplayModeSetting), 0);
    EXPECT_EQ(presenter->presentations, 2);
    ASSERT_TRUE(popover()->isPopoverVisible());
    EXPECT_EQ(colourOf(popover()->backgroundColor()), dark);
}

}  // namespace
