/*
 * Checks layer geometry, the layer tree and the animations that start when a layer's values
 * change. A setter stores the new model value at once; where an animation starts, presentation()
 * gives the value shown at a given time until it ends. The animation tests read time from a manual
 * clock, which runFor moves on, so fractions of a duration can be worked out exactly; runUntilIdle
 * then lets pending completion blocks run. Transactions, animation blocks and ActionsDisabled
 * scopes decide whether and how a change animates, and each begin needs its commit, since nested
 * transactions take their settings from the enclosing one.
 */
#include "Platform/UI/Layer.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Layer;
using platform::make;
using platform::Point;
using platform::Rect;

TEST(LayerTest, FrameFollowsPositionAnchorAndTransform)
{
    auto layer = make<Layer>();
    layer->setFrame({10, 20, 40, 30});
    EXPECT_EQ(layer->bounds(), (Rect{0, 0, 40, 30}));
    // The anchor starts in the middle, so the position is the frame's center: 10 + 40 / 2 = 30 and
    // 20 + 30 / 2 = 35.
    EXPECT_EQ(layer->position(), (Point{30, 35}));
    // Moving the anchor leaves the position alone and shifts the frame: its corner now lies where
    // its center was.
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), (Rect{30, 35, 40, 30}));
    layer->setAnchorPoint({0.5, 0.5});
    layer->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));
    // A quarter turn about (30, 35) swaps width and height, so the left edge is 30 - 30 / 2 = 15.
    // Compared with a tolerance because the cosine of the rounded angle is not exactly 0.
    const Rect turned = layer->frame();
    EXPECT_NEAR(turned.x, 15, 1e-9);
    EXPECT_NEAR(turned.width, 30, 1e-9);
    EXPECT_NEAR(turned.height, 40, 1e-9);
}

TEST(LayerTest, ConvertsPointsThroughTheTree)
{
    auto root = make<Layer>();
    root->setFrame({0, 0, 200, 200});
    auto middle = make<Layer>();
    middle->setFrame({50, 50, 100, 100});
    middle->setBounds({10, 0, 100, 100});   // scrolled ten points
    auto leaf = make<Layer>();
    leaf->setFrame({20, 20, 10, 10});
    root->addSublayer(middle);
    middle->addSublayer(leaf);
    // The leaf's origin is (20, 20) in the middle layer. Taking off the bounds origin (10, 0) and
    // adding the frame origin (50, 50) gives (60, 70). A null target stands for the top of the
    // tree.
    const Point inRoot = leaf->convertPoint({0, 0}, nullptr);
    EXPECT_NEAR(inRoot.x, 60, 1e-9);
    EXPECT_NEAR(inRoot.y, 70, 1e-9);
    const Point back = root->convertPoint(inRoot, leaf.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(LayerTest, InsertingKeepsOrderAndRefusesCycles)
{
    auto root = make<Layer>();
    auto a = make<Layer>(), b = make<Layer>(), c = make<Layer>();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayer(c, 0);
    ASSERT_EQ(root->sublayers().size(), 3u);
    EXPECT_EQ(root->sublayers()[0], c);
    // The layer is taken out before it is put back, so it appears once, and an index past the end
    // means the end: c, a, b becomes c, b, a.
    root->insertSublayer(a, 10);   // moving within the same superlayer
    EXPECT_EQ(root->sublayers().back(), a);
    EXPECT_EQ(root->sublayers().size(), 3u);
    b->removeFromSuperlayer();
    EXPECT_EQ(b->superlayer(), nullptr);
    // a is still a sublayer of root, so adding root to it would close a loop. Where death tests
    // are supported the call runs in a child process, and this one's tree stays as it is.
    EXPECT_DEATH_IF_SUPPORTED(a->addSublayer(root), "");
}

class LayerAnimationTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order written here, so the
    // clock must stay declared above the driver that receives it.
    LayerAnimationTest() : driver(platform::RunLoop::main(), clock)
    {
        window->setFrame({0, 0, 100, 100});
        window->drawFrame();
    }

    // What is shown at the manual clock's present time, as opposed to layer.opacity(), which is
    // the model value.
    double opacityAt(const Layer& layer) { return layer.presentation(clock->now()).opacity; }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver;
    platform::Ref<platform::Window> window = make<platform::Window>();
};

TEST_F(LayerAnimationTest, ALayerNoViewOwnsAnimatesImplicitlyOnScreen)
{
    auto layer = make<Layer>();
    layer->setOpacity(0.0f);   // not on screen yet: no animation
    EXPECT_FALSE(layer->hasAnimations());
    window->layer()->addSublayer(layer);
    layer->setOpacity(1.0f);
    ASSERT_TRUE(layer->hasAnimations());
    EXPECT_EQ(layer->opacity(), 1.0f);   // the model value is the new one at once
    // No time has passed since the change, so the old value is still the one shown.
    EXPECT_NEAR(opacityAt(*layer), 0.0, 1e-9);
    // Half of the implicit quarter second. The default curve is symmetric, so half the time is
    // also half the way.
    driver.runFor(125ms);
    EXPECT_NEAR(opacityAt(*layer), 0.5, 0.05);
    // 325 ms in all, past the 250 ms, so the animation has ended and is gone from the layer.
    driver.runFor(200ms);
    EXPECT_NEAR(opacityAt(*layer), 1.0, 1e-9);
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(LayerAnimationTest, SwitchedOffActionsAndTransactionsChangeAtOnce)
{
    auto layer = make<Layer>();
    window->layer()->addSublayer(layer);
    // Turns off implicit animation for this one key on this one layer; the bounds change at the
    // end of the test still animates.
    layer->setActionEnabled(Layer::kPosition, false);
    layer->setPosition({40, 40});
    EXPECT_FALSE(layer->hasAnimations());
    {
        // Holds for every change made while it lives, here up to the closing brace.
        const platform::ActionsDisabled quiet;
        layer->setOpacity(0.2f);
    }
    EXPECT_FALSE(layer->hasAnimations());
    layer->setBounds({0, 0, 10, 10});   // bounds still animate
    EXPECT_TRUE(layer->hasAnimations());
}

TEST_F(LayerAnimationTest, ViewsAnimateOnlyInAnAnimationBlock)
{
    auto view = make<platform::View>(Rect{0, 0, 10, 10});
    window->addSubview(view);
    // The view is in the window, yet its layer changes at once: a layer owned by a view doesn't
    // animate by itself.
    view->setAlpha(0.0);
    EXPECT_FALSE(view->layer()->hasAnimations());
    int completions = 0;
    bool finished = false;
    platform::View::animate(
        0.5, [&] { view->setAlpha(1.0); },
        [&](bool done) {
            ++completions;
            finished = done;
        });
    EXPECT_TRUE(view->layer()->hasAnimations());
    driver.runFor(250ms);
    EXPECT_NEAR(opacityAt(*view->layer()), 0.5, 0.05);
    EXPECT_EQ(completions, 0);
    // 550 ms in all, past the half second; the completion block is then given its turn on the run
    // loop.
    driver.runFor(300ms);
    driver.runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);

    // A change made before the end takes over from where the animation stood.
    platform::View::animate(0.5, [&] { view->setAlpha(0.0); }, [&](bool done) { finished = done; });
    driver.runFor(100ms);
    // Replaces the opacity animation 100 ms into its run, which ends the first block unfinished.
    // This call passes no completion block, so it can't touch the flag itself.
    platform::View::animate(0.5, [&] { view->setAlpha(1.0); });
    driver.runFor(600ms);
    driver.runUntilIdle();
    // The flag was true from the first part, so false proves that the replaced block's completion
    // did run.
    EXPECT_FALSE(finished);
    EXPECT_NEAR(opacityAt(*view->layer()), 1.0, 1e-9);
}

// An animation block's curve shapes every change made in it: at a quarter of the time an
// ease-out change is furthest on, an ease-in one least; each ends where it was going.
TEST_F(LayerAnimationTest, ViewAnimationsFollowTheirBlocksCurve)
{
    struct Case {
        platform::AnimationCurve curve;
        double atQuarter;
    };
    // The values at t = 0.25: 3t² - 2t³ = 0.15625 for ease-in-ease-out, t² = 0.0625 for ease-in, 1
    // - (1 - t)² = 0.4375 for ease-out, and t itself for linear.
    const Case cases[] = {{platform::AnimationCurve::easeInEaseOut, 0.15625},
                          {platform::AnimationCurve::easeIn, 0.0625},
                          {platform::AnimationCurve::easeOut, 0.4375},
                          {platform::AnimationCurve::linear, 0.25}};
    for (const Case& each : cases) {
        auto view = make<platform::View>(Rect{0, 0, 10, 10});
        window->addSubview(view);
        // Sets the starting value without an animation, so the block below runs the full way from
        // 0 to 1.
        platform::View::performWithoutAnimation([&] { view->setAlpha(0.0); });
        bool finished = false;
        platform::animateWithCurve(each.curve, 0.4, [&] { view->setAlpha(1.0); }, [&](bool done) { finished = done; });
        // A quarter of the 0.4 seconds.
        driver.runFor(100ms);
        EXPECT_NEAR(opacityAt(*view->layer()), each.atQuarter, 0.01) << int(each.curve);
        driver.runFor(350ms);
        driver.runUntilIdle();
        EXPECT_TRUE(finished) << int(each.curve);
        EXPECT_NEAR(opacityAt(*view->layer()), 1.0, 1e-9) << int(each.curve);
        // Out of range the fraction holds at its ends.
        EXPECT_EQ(platform::easedFraction(each.curve, -0.5), 0.0);
        EXPECT_EQ(platform::easedFraction(each.curve, 1.5), 1.0);
        view->removeFromSuperview();
    }
}

// A transaction's duration and curve shape the changes made in it; a nested one without its
// own takes its enclosing one's, and after both the quarter second holds again.
TEST_F(LayerAnimationTest, ATransactionTimesTheChangesMadeInItAndItsNestedOnes)
{
    auto slow = make<Layer>(), quick = make<Layer>(), inherited = make<Layer>();
    for (const auto& layer : {slow, quick, inherited}) {
        window->layer()->addSublayer(layer);
        // The layers are already on screen, where this preparing change would animate too. The
        // guard ends with each pass of the loop, so the changes below are free to animate.
        const platform::ActionsDisabled quiet;
        layer->setOpacity(0.0f);
    }
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(1.0);
    platform::Transaction::setAnimationCurve(platform::AnimationCurve::linear);
    slow->setOpacity(1.0f);
    platform::Transaction::begin();
    // Sets the duration alone; the linear curve still comes from the enclosing transaction.
    platform::Transaction::setAnimationDuration(0.5);
    quick->setOpacity(1.0f);
    platform::Transaction::commit();
    platform::Transaction::begin();
    EXPECT_EQ(platform::Transaction::animationDuration(), 1.0);
    EXPECT_EQ(platform::Transaction::animationCurve(), platform::AnimationCurve::linear);
    inherited->setOpacity(1.0f);
    platform::Transaction::commit();
    platform::Transaction::commit();
    // Both settings end with the outermost commit and don't leak into later changes.
    EXPECT_EQ(platform::Transaction::animationDuration(), Layer::kImplicitAnimationDuration);
    EXPECT_EQ(platform::Transaction::animationCurve(), platform::AnimationCurve::easeInEaseOut);

    driver.runFor(250ms);
    // 250 of 1000 ms on the linear curve. The default curve would stand at about 0.16 here,
    // outside the tolerance, so this checks the curve as well as the duration.
    EXPECT_NEAR(opacityAt(*slow), 0.25, 0.02);
    EXPECT_NEAR(opacityAt(*quick), 0.5, 0.03);
    EXPECT_NEAR(opacityAt(*inherited), 0.25, 0.02);
    // 550 ms in all: past the quick layer's 500, short of the slow one's 1000.
    driver.runFor(300ms);
    EXPECT_FALSE(quick->hasAnimations());
    EXPECT_TRUE(slow->hasAnimations());
    driver.runFor(500ms);
    EXPECT_FALSE(slow->hasAnimations());
    EXPECT_NEAR(opacityAt(*slow), 1.0, 1e-9);

    // A duration of nothing changes at once.
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(0.0);
    slow->setOpacity(0.3f);
    platform::Transaction::commit();
    EXPECT_FALSE(slow->hasAnimations());
}

// A transaction's completion waits for the last animation started in it, a nested
// transaction's included, and runs once; with nothing animated it runs on the next turn.
TEST_F(LayerAnimationTest, ATransactionsCompletionRunsOnceItsLastAnimationEnded)
{
    auto layer = make<Layer>(), other = make<Layer>();
    window->layer()->addSublayer(layer);
    window->layer()->addSublayer(other);
    std::vector<std::string> ended;
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(1.0);
    platform::Transaction::setCompletionBlock([&] { ended.push_back("outer"); });
    layer->setOpacity(0.0f);
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(1.5);
    platform::Transaction::setCompletionBlock([&] { ended.push_back("inner"); });
    other->setPosition({30, 30});
    platform::Transaction::commit();
    platform::Transaction::commit();
    // The outer transaction's own animation ended at 1000 ms, but the nested one runs until 1500,
    // and the outer completion waits for it.
    driver.runFor(1100ms);
    driver.runUntilIdle();
    EXPECT_TRUE(ended.empty()) << "the nested transaction's animation still runs";
    driver.runFor(500ms);
    driver.runUntilIdle();
    // One pass of the run loop delivers both, the nested transaction's block first.
    EXPECT_EQ(ended, (std::vector<std::string>{"inner", "outer"}));

    platform::Transaction::begin();
    platform::Transaction::setCompletionBlock([&] { ended.push_back("nothing animated"); });
    {
        // The layer is on screen, so without this the change would animate and the completion
        // would wait for it.
        const platform::ActionsDisabled quiet;
        layer->setOpacity(1.0f);
    }
    platform::Transaction::commit();
    EXPECT_EQ(ended.size(), 2u) << "never inside the commit";
    driver.runUntilIdle();
    EXPECT_EQ(ended.back(), "nothing animated");
    EXPECT_EQ(ended.size(), 3u);
}

// An animation runs under the key of the value it changes: another change of that value takes
// its place, and removing it by its key shows the model value at once and tells its block that
// it did not finish; the other keys run on.
TEST_F(LayerAnimationTest, AnimationsRunUnderTheirValuesKeyAndGoByIt)
{
    auto view = make<platform::View>(Rect{0, 0, 10, 10});
    window->addSubview(view);
    const auto layer = view->layer();
    // Starts as true, so that only a completion block called with false can change it.
    bool finished = true;
    platform::View::animate(
        1.0,
        [&] {
            view->setAlpha(0.0);
            view->setCenter({50, 50});
        },
        [&](bool done) { finished = done; });
    // Keys are listed in the order their animations started; setting a view's center animates its
    // layer's position.
    EXPECT_EQ(layer->animationKeys(), (std::vector<platform::Key>{Layer::kOpacity, Layer::kPosition}));
    driver.runFor(200ms);
    platform::View::animate(1.0, [&] { view->setAlpha(0.5); });
    // The replacement counts as newly started, so the opacity key moves behind the position key.
    EXPECT_EQ(layer->animationKeys(), (std::vector<platform::Key>{Layer::kPosition, Layer::kOpacity}))
        << "the new change of the opacity replaced the running one";
    layer->removeAnimation(Layer::kOpacity);
    EXPECT_EQ(layer->animationKeys(), (std::vector<platform::Key>{Layer::kPosition}));
    EXPECT_NEAR(opacityAt(*layer), 0.5, 1e-9);
    layer->removeAnimation(Layer::kBounds);   // none runs under it: nothing changes
    EXPECT_EQ(layer->animationKeys().size(), 1u);
    // 200 ms into the second, the position is somewhere between the old center (5, 5) and (50,
    // 50), not exactly halfway. It was left untouched by the changes to the opacity.
    const Point halfway = layer->presentation(clock->now()).position;
    EXPECT_GT(halfway.x, 5.0);
    EXPECT_LT(halfway.x, 50.0);
    layer->removeAnimation(Layer::kPosition);
    driver.runUntilIdle();
    // One of the first block's animations was replaced and the other removed, so neither ran to
    // its end and the block hears false.
    EXPECT_FALSE(finished);
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_EQ(layer->presentation(clock->now()).position, (Point{50, 50}));
}

}  // namespace
