// The navigation bar's middle and left side: a title view without a width of its own is as wide
// as its content within the bar's middle, one with a width keeps it; left items of a screen
// deeper than the root show only where they supplement the back button, and then after it.
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

/// A view that asks for a fixed width, as a title with its text does.
class FittedView : public View {
public:
    explicit FittedView(Rect frame) { setFrame(frame); }
    Size sizeThatFits(Size size) const override { return {200.4, size.height}; }
};

class NavigationBarLayoutTest : public qbtest::GuiApplicationSuite {
protected:
    /// `screens` stacked in a window 400 points wide, laid out.
    Ref<NavigationController> stack(const std::vector<Ref<ViewController>>& screens)
    {
        auto navigation = make<NavigationController>(screens.front());
        for (std::size_t i = 1; i < screens.size(); ++i) navigation->pushViewController(screens[i], false);
        navigation->view()->setFrame(window->bounds());
        window->addSubview(navigation->view());
        window->layoutIfNeeded();
        return navigation;
    }
    Ref<Window> window = make<Window>(Rect{0, 0, 400, 300});
};

TEST_F(NavigationBarLayoutTest, ATitleViewWithoutAWidthIsAsWideAsItsContentInTheMiddleAndOneWithAWidthKeepsIt)
{
    auto screen = make<ViewController>();
    auto fitted = make<FittedView>(Rect{0, 0, 0, 44});
    screen->navigationItem()->setTitleView(fitted);
    const Ref<NavigationController> navigation = stack({screen});
    EXPECT_EQ(fitted->superview(), navigation->navigationBar());
    EXPECT_EQ(fitted->frame(), (Rect{100, 0, 201, 44}));

    // With items at the sides the middle is narrower: the view keeps to it.
    auto wide = make<ViewController>();
    auto kept = make<FittedView>(Rect{0, 0, 300, 30});
    wide->navigationItem()->setTitleView(kept);
    wide->navigationItem()->setRightBarButtonItems({make<BarButtonItem>("Edit", BarButtonItem::Style::plain, nullptr, "edit:")});
    stack({wide});
    EXPECT_EQ(kept->frame(), (Rect{50, 7, 300, 30}));
    auto narrow = make<ViewController>();
    auto squeezed = make<FittedView>(Rect{0, 0, 0, 44});
    narrow->navigationItem()->setTitleView(squeezed);
    narrow->navigationItem()->setRightBarButtonItems({make<BarButtonItem>("Edit", BarButtonItem::Style::plain, nullptr, "edit:")});
    window = make<Window>(Rect{0, 0, 300, 300});
    stack({narrow});
    EXPECT_EQ(squeezed->frame().width, 300 - 2 * 88);
}

TEST_F(NavigationBarLayoutTest, LeftItemsOfADeeperScreenShowOnlyBesideTheBackButtonWhereTheySupplementIt)
{
    auto root = make<ViewController>();
    auto deeper = make<ViewController>();
    auto done = make<BarButtonItem>("Done", BarButtonItem::Style::plain, nullptr, "done:");
    deeper->navigationItem()->setLeftBarButtonItems({done});
    const Ref<NavigationController> navigation = stack({root, deeper});
    const auto leftViews = [&] {
        std::vector<Ref<View>> found;
        for (const Ref<View>& part : navigation->navigationBar()->subviews())
            if (dynamicRefCast<Button>(part) && part != navigation->backButton() && !part->isHidden() && part->frame().x < 200) found.push_back(part);
        return found;
    };
    EXPECT_FALSE(navigation->backButton()->isHidden());
    EXPECT_TRUE(leftViews().empty());

    deeper->navigationItem()->setLeftItemsSupplementBackButton(true);
    navigation->refreshBarItems();
    window->layoutIfNeeded();
    const std::vector<Ref<View>> shown = leftViews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(shown[0]->frame().x, navigation->backButton()->frame().maxX());
}

}  // namespace
