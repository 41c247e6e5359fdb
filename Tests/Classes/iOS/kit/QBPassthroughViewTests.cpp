/*
 * Puts a QBPassthroughView over an ordinary view in a 100 by 100 window and asks the window which
 * view a touch would land on. Each PassCase names a kind of child to put in the overlay, whether
 * the point lies on that child, and whether the overlay's side should win. The one test body
 * builds the whole stack afresh for each case, so no state carries over.
 */
#include "Classes/iOS/kit/QBPassthroughImageView.h"
#include "Classes/iOS/kit/QBPassthroughView.h"

#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Rect;

enum class Child { interactive, hidden, notInteractive, imageView, passthroughImageView };

struct PassCase {
    Child child;
    // The child covers 50 to 70 in both directions, so {55, 60} lies on it and {10, 10} lies on
    // bare overlay.
    bool onChild;   // whether the point lies on the child
    bool takenByOverlay;
};

class QBPassthroughViewTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(QBPassthroughViewTest, TouchesReachTheViewBehindUnlessAChildTakesThem)
{
    const auto window = make<platform::Window>(Rect{0, 0, 100, 100});
    const auto behind = make<platform::View>(Rect{0, 0, 100, 100});
    const auto overlay = make<QBPassthroughView>(Rect{0, 0, 100, 100});
    window->addSubview(behind);
    window->addSubview(overlay);
    platform::Ref<platform::View> child;
    switch (GetParam().child) {
    case Child::imageView: child = make<platform::ImageView>(Rect{50, 50, 20, 20}); break;
    case Child::passthroughImageView: child = make<QBPassthroughImageView>(Rect{50, 50, 20, 20}); break;
    default: child = make<platform::View>(Rect{50, 50, 20, 20}); break;
    }
    child->setHidden(GetParam().child == Child::hidden);
    // Interaction is on for the interactive child alone. The image view therefore takes its touch
    // with interaction off, while a plain view in the same state lets it through.
    child->setUserInteractionEnabled(GetParam().child == Child::interactive);
    overlay->addSubview(child);

    const platform::Point point = GetParam().onChild ? platform::Point{55, 60} : platform::Point{10, 10};
    const platform::Ref<platform::View> hit = window->hitTest(point, nullptr);
    if (GetParam().takenByOverlay) {
        ASSERT_NE(hit, nullptr);
        // The hit may be the child or a view inside the overlay's tree.
        EXPECT_TRUE(hit->isDescendantOf(*overlay));
    } else {
        EXPECT_EQ(hit, behind);
    }
}

INSTANTIATE_TEST_SUITE_P(Children, QBPassthroughViewTest,
                         ::testing::Values(PassCase{Child::interactive, true, true}, PassCase{Child::interactive, false, false},
                                           PassCase{Child::hidden, true, false}, PassCase{Child::notInteractive, true, false},
                                           PassCase{Child::imageView, true, true}, PassCase{Child::imageView, false, false},
                                           PassCase{Child::passthroughImageView, true, false}));

}  // namespace
