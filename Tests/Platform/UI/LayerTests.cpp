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
    EXPECT_EQ(layer->position(), (Point{30, 35}));
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), (Rect{30, 35, 40, 30}));
    layer->setAnchorPoint({0.5, 0.5});
    layer->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));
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
    root->insertSublayer(a, 10);   // moving within the same superlayer
    EXPECT_EQ(root->sublayers().back(), a);
    EXPECT_EQ(root->sublayers().size(), 3u);
    b->removeFromSuperlayer();
    EXPECT_EQ(b->superlayer(), nullptr);
    EXPECT_DEATH_IF_SUPPORTED(a->addSublayer(root), "");
}

class LayerAnimationTest : public ::testing::Test {
protected:
    LayerAnimationTest() : driver(platform::RunLoop::main(), clock)
    {
        window->setFrame({0, 0, 100, 100});
        window->drawFrame();
    }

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
    EXPECT_NEAR(opacityAt(*layer), 0.0, 1e-9);
    driver.runFor(125ms);
    EXPECT_NEAR(opacityAt(*layer), 0.5, 0.05);
    driver.runFor(200ms);
    EXPECT_NEAR(opacityAt(*layer), 1.0, 1e-9);
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(LayerAnimationTest, SwitchedOffActionsAndTransactionsChangeAtOnce)
{
    auto layer = make<Layer>();
    window->layer()->addSublayer(layer);
    layer->setActionEnabled(Layer::kPosition, false);
    layer->setPosition({40, 40});
    EXPECT_FALSE(layer->hasAnimations());
    {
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
    driver.runFor(300ms);
    driver.runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);

    // A change made before the end takes over from where the animation stood.
    platform::View::animate(0.5, [&] { view->setAlpha(0.0); }, [&](bool done) { finished = done; });
    driver.runFor(100ms);
    platform::View::animate(0.5, [&] { view->setAlpha(1.0); });
    driver.runFor(600ms);
    driver.runUntilIdle();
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
    const Case cases[] = {{platform::AnimationCurve::easeInEaseOut, 0.15625},
                          {platform::AnimationCurve::easeIn, 0.0625},
                          {platform::AnimationCurve::easeOut, 0.4375},
                          {platform::AnimationCurve::linear, 0.25}};
    for (const Case& each : cases) {
        auto view = make<platform::View>(Rect{0, 0, 10, 10});
        window->addSubview(view);
        platform::View::performWithoutAnimation([&] { view->setAlpha(0.0); });
        bool finished = false;
        platform::animateWithCurve(each.curve, 0.4, [&] { view->setAlpha(1.0); }, [&](bool done) { finished = done; });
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

}  // namespace
