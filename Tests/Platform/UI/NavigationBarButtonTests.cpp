// The navigation bar's titled buttons: what a bar shows for a titled item, and a disabled
// one as a user meets it (dimmed, deaf to a tap) in a window.
#include "Platform/UI/NavigationBarButton.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Ref;

// Searches depth first and returns the first button whose normal title matches, or null when there
// is none. The view passed in is not itself compared, only what lies beneath it.
Ref<platform::NavigationBarButton> barButtonTitled(const platform::View& view, const std::string& title)
{
    for (const Ref<platform::View>& subview : view.subviews()) {
        if (const auto button = platform::dynamicRefCast<platform::NavigationBarButton>(subview); button && button->normalTitle() == title)
            return button;
        if (const auto found = barButtonTitled(*subview, title)) return found;
    }
    return nullptr;
}

class NavigationBarButtonTest : public qbtest::GuiApplicationSuite {
protected:
    // Touches the middle of the view. The point is converted to window coordinates because
    // injectTouch is called on the window, so the view must be in it and laid out by then.
    void tap(const platform::View& view)
    {
        const platform::Point at = view.convertPointToView({view.bounds().midX(), view.bounds().midY()}, nullptr);
        window->injectTouch(0, platform::TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::ended, at, time += 0.05);
    }
    Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 320, 480});
    double time = 5.0;
};

TEST_F(NavigationBarButtonTest, ADisabledBarButtonIsDrawnGreyAndATapOnItDoesNothingUntilItIsEnabled)
{
    const auto screen = make<platform::ViewController>();
    int tapped = 0;
    // Made here and wrapped in an item, so the test keeps a handle on the very button the bar
    // shows.
    const auto mine = make<platform::NavigationBarButton>("New", platform::BarButtonItem::Style::plain);
    mine->addTarget(*screen, [&tapped](platform::Object&, platform::Control&, platform::Event*) { ++tapped; },
                    platform::ControlEvent::touchUpInside);
    screen->navigationItem()->setRightBarButtonItem(make<platform::BarButtonItem>(mine));
    // Given as a title alone, which leaves the bar to make the button; the search below has to
    // find it.
    screen->navigationItem()->setLeftBarButtonItem(make<platform::BarButtonItem>("Edit", platform::BarButtonItem::Style::done, nullptr, "a_edit:"));
    const auto navigation = make<platform::NavigationController>(screen);
    navigation->view()->setFrame(window->bounds());
    window->addSubview(navigation->view());
    // Gives the buttons their frames now, since the taps aim at the middle of their bounds.
    navigation->view()->layoutIfNeeded();

    EXPECT_TRUE(barButtonTitled(*navigation->view(), "Edit")) << "a titled item is shown as one of these";
    ASSERT_TRUE(mine->window());
    const Ref<platform::Color> grey = mine->titleColorForState(platform::ControlState::disabled);
    ASSERT_TRUE(grey);
    // Compares the colour objects, not their components: enabled, the button must not be using the
    // disabled state's object.
    EXPECT_NE(mine->currentTitleColor().get(), grey.get());
    mine->setEnabled(false);
    EXPECT_EQ(mine->currentTitleColor().get(), grey.get()) << "dimmed";
    tap(*mine);
    EXPECT_EQ(tapped, 0);
    mine->setEnabled(true);
    tap(*mine);
    EXPECT_EQ(tapped, 1);
    // The window belongs to the fixture and outlives this body, while the tap handler writes to a
    // local counter.
    navigation->view()->removeFromSuperview();
}

}  // namespace
