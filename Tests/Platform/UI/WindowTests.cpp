#include "Platform/UI/Path.h"
#include "Platform/UI/Window.h"

#include "Support/PixelProbe.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/Transaction.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::make;
using platform::Rect;
using platform::TouchPhase;
using platform::View;
using qbtest::pixelNear;

/// A view that writes down what reaches it.
class RecordingView : public View {
public:
    using View::View;
    std::vector<std::string> log;
    int taps = 0;
    bool acceptsFocus = false;
    int layouts = 0;

    void touchesBegan(const platform::TouchSet& touches, platform::Event&) override
    {
        log.push_back("began");
        taps = touches.front()->tapCount();
    }
    void touchesMoved(const platform::TouchSet&, platform::Event&) override { log.push_back("moved"); }
    void touchesEnded(const platform::TouchSet&, platform::Event&) override { log.push_back("ended"); }
    void touchesCancelled(const platform::TouchSet&, platform::Event&) override { log.push_back("cancelled"); }
    bool keyPressed(const platform::KeyEvent& key) override
    {
        log.push_back("key " + key.input);
        return key.input != "x" || View::keyPressed(key);   // refused keys go on along the chain
    }
    bool canBecomeFirstResponder() const override { return acceptsFocus; }
    void willMoveToWindow(platform::Window* window) override { log.push_back(window ? "will enter" : "will leave"); }
    void didMoveToWindow() override { log.push_back(window() ? "entered" : "left"); }
    void layoutSubviews() override { ++layouts; }
};

platform::Ref<platform::Window> makeWindow(double width = 64, double height = 64)
{
    auto window = make<platform::Window>(Rect{0, 0, width, height});
    window->drawFrame();
    return window;
}

TEST(WindowTest, TouchesGoToTheViewTheyLandOnUntilTheyLift)
{
    auto window = makeWindow();
    auto target = make<RecordingView>(Rect{10, 10, 20, 20});
    window->addSubview(target);
    window->injectTouch(0, TouchPhase::began, {15, 15}, 1.0);
    window->injectTouch(0, TouchPhase::moved, {50, 50}, 1.1);   // far outside, still the same view
    window->injectTouch(0, TouchPhase::ended, {50, 50}, 1.2);
    window->injectTouch(0, TouchPhase::began, {40, 40}, 1.3);    // lands elsewhere
    window->injectTouch(0, TouchPhase::ended, {40, 40}, 1.4);
    EXPECT_EQ(target->log, (std::vector<std::string>{"will enter", "entered", "began", "moved", "ended"}));
}

TEST(WindowTest, QuickTapsNearEachOtherCountUp)
{
    auto window = makeWindow();
    auto target = make<RecordingView>(Rect{0, 0, 64, 64});
    window->addSubview(target);
    const double gap = platform::Window::tapInterval() / 2;
    const auto tap = [&](double x, double time) {
        window->injectTouch(0, TouchPhase::began, {x, 10}, time);
        window->injectTouch(0, TouchPhase::ended, {x, 10}, time + 0.05);
        return target->taps;
    };
    EXPECT_EQ(tap(10, 10.0), 1);
    EXPECT_EQ(tap(12, 10.05 + gap), 2);
    EXPECT_EQ(tap(12, 10.15 + 2 * gap), 3);
    EXPECT_EQ(tap(60, 10.25 + 3 * gap), 1);     // too far away
    EXPECT_EQ(tap(60, 20.0), 1);                // too late
    window->injectTouch(0, TouchPhase::began, {10, 10}, 21.0);
    window->injectTouch(0, TouchPhase::ended, {50, 50}, 21.05);   // a drag is no tap
    EXPECT_EQ(tap(50, 21.1), 1);
}

TEST(WindowTest, HitTestingFollowsTransformsAndSkipsHiddenViews)
{
    auto window = makeWindow(100, 100);
    auto turned = make<RecordingView>(Rect{40, 0, 20, 100});
    turned->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));   // now 100 wide, 20 high
    window->addSubview(turned);
    EXPECT_EQ(window->hitTest({5, 50}, nullptr), turned);
    EXPECT_EQ(window->hitTest({50, 5}, nullptr), window);
    turned->setHidden(true);
    EXPECT_EQ(window->hitTest({5, 50}, nullptr), window);
    turned->setHidden(false);
    turned->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest({5, 50}, nullptr), window);
}

TEST(WindowTest, KeysGoToTheFirstResponderAndAlongItsChain)
{
    auto window = makeWindow();
    auto outer = make<RecordingView>(Rect{0, 0, 64, 64});
    auto inner = make<RecordingView>(Rect{0, 0, 10, 10});
    window->addSubview(outer);
    outer->addSubview(inner);
    EXPECT_FALSE(inner->becomeFirstResponder());   // it does not accept
    inner->acceptsFocus = true;
    EXPECT_TRUE(inner->becomeFirstResponder());
    EXPECT_TRUE(inner->isFirstResponder());
    EXPECT_TRUE(window->injectKey({"a"}));
    EXPECT_FALSE(window->injectKey({"x"}));   // refused, passed on, refused again
    EXPECT_EQ(inner->log.back(), "key x");
    EXPECT_EQ(outer->log.back(), "key x");
    inner->removeFromSuperview();   // leaving the window gives up the focus
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST(WindowTest, TheLayoutPassRunsOncePerRequest)
{
    auto window = makeWindow();
    auto view = make<RecordingView>(Rect{0, 0, 10, 10});
    window->addSubview(view);
    window->drawFrame();
    EXPECT_EQ(view->layouts, 1);
    window->drawFrame();
    EXPECT_EQ(view->layouts, 1);
    view->setNeedsLayout();
    view->setNeedsLayout();
    EXPECT_TRUE(window->needsFrame());
    window->drawFrame();
    EXPECT_EQ(view->layouts, 2);
    view->setFrame({0, 0, 20, 20});   // a new size lays out again
    window->drawFrame();
    EXPECT_EQ(view->layouts, 3);
}

TEST(WindowTest, OnlyWhatChangedIsDrawn)
{
    auto window = makeWindow(200, 100);
    auto view = make<View>(Rect{10, 10, 20, 20});
    view->setBackgroundColor(Color::rgb(1, 0, 0));
    window->addSubview(view);
    window->drawFrame();
    const auto idleBefore = window->statistics().idleFrames;
    EXPECT_TRUE(window->drawFrame().empty());   // nothing changed
    EXPECT_EQ(window->statistics().idleFrames, idleBefore + 1);

    view->setBackgroundColor(Color::rgb(0, 0, 1));
    EXPECT_FALSE(window->drawFrame().empty());
    EXPECT_EQ(window->statistics().lastDirtyBounds, (Rect{10, 10, 20, 20}));

    view->setFrame({100, 50, 20, 20});   // the old place and the new
    window->drawFrame();
    EXPECT_EQ(window->statistics().lastDirtyBounds, (Rect{10, 10, 110, 60}));
    EXPECT_EQ(window->statistics().lastDirtyPixels, 800.0);

    view->removeFromSuperview();
    window->drawFrame();
    EXPECT_EQ(window->statistics().lastDirtyBounds, (Rect{100, 50, 20, 20}));
    const auto snapshot = window->snapshot();
    EXPECT_TRUE(pixelNear(*snapshot, 110, 60, 0xFF000000));
}

TEST(WindowTest, DrawsLooksAtTheWindowsScale)
{
    auto window = makeWindow(32, 32);
    window->setScale(2.0);
    window->setBackgroundColor(Color::white(1.0));
    auto card = make<View>(Rect{4, 4, 24, 24});
    card->setBackgroundColor(Color::rgb(0, 0, 1));
    card->layer()->setCornerRadius(8);
    card->layer()->setBorderWidth(2);
    card->layer()->setBorderColor(Color::rgb(1, 0, 0));
    window->addSubview(card);
    auto half = make<View>(Rect{0, 0, 32, 4});
    half->setBackgroundColor(Color::rgb(0, 0, 0));
    half->setAlpha(0.5);
    window->addSubview(half);
    window->drawFrame();
    const auto image = window->snapshot();
    ASSERT_EQ(image->pixelWidth(), 64);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_TRUE(pixelNear(*image, 32, 32, 0xFF0000FF));       // the middle of the card
    EXPECT_TRUE(pixelNear(*image, 9, 9, 0xFFFFFFFF));         // outside its rounded corner
    EXPECT_TRUE(pixelNear(*image, 32, 9, 0xFFFF0000));        // its border, two points wide
    EXPECT_TRUE(pixelNear(*image, 32, 2, 0xFF808080, 3));     // half black over white
}

TEST(WindowTest, ShadowsRasterizationGradientsAndClipping)
{
    auto window = makeWindow(64, 64);
    window->setBackgroundColor(Color::white(1.0));
    auto casting = make<View>(Rect{8, 8, 16, 16});
    casting->setBackgroundColor(Color::rgb(1, 0, 0));
    casting->layer()->setShadowColor(Color::blackColor());
    casting->layer()->setShadowOpacity(1.0f);
    casting->layer()->setShadowRadius(0.0);
    casting->layer()->setShadowOffset({4, 4});
    window->addSubview(casting);

    auto gradient = make<platform::GradientLayer>();
    gradient->setFrame({40, 0, 24, 32});
    gradient->setColors({Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)});
    window->layer()->addSublayer(gradient);

    auto clipping = make<View>(Rect{0, 40, 20, 20});
    clipping->setClipsToBounds(true);
    auto inside = make<View>(Rect{10, 10, 40, 40});
    inside->setBackgroundColor(Color::rgb(0, 1, 0));
    clipping->addSubview(inside);
    window->addSubview(clipping);

    window->drawFrame();
    auto image = window->snapshot();
    EXPECT_TRUE(pixelNear(*image, 10, 10, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(*image, 26, 26, 0xFF000000));   // the shadow, 4 points down and right
    EXPECT_TRUE(pixelNear(*image, 6, 6, 0xFFFFFFFF));     // nothing up and left
    EXPECT_TRUE(pixelNear(*image, 52, 0, 0xFFFF0000, 12));
    EXPECT_TRUE(pixelNear(*image, 52, 31, 0xFF0000FF, 12));
    EXPECT_TRUE(pixelNear(*image, 15, 55, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(*image, 25, 55, 0xFFFFFFFF));   // cut off at the clipping view's edge

    // Drawn once into a bitmap and reused, a rasterized subtree looks the same.
    casting->layer()->setShouldRasterize(true);
    window->drawFrame();
    image = window->snapshot();
    EXPECT_TRUE(pixelNear(*image, 10, 10, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(*image, 26, 26, 0xFF000000));
}

TEST(WindowTest, AShadowWhoseOpacityChangesLooksAsOneDrawnAtThatOpacity)
{
    // A pulsing glow keeps its blurred shadow and only draws it more or less strongly.
    const auto glowing = [](float opacity) {
        auto window = makeWindow(48, 48);
        window->setBackgroundColor(Color::white(1.0));
        auto button = make<View>(Rect{12, 12, 24, 24});
        button->layer()->setShadowColor(Color::rgb(0.2, 0.4, 1.0, 0.8));
        button->layer()->setShadowRadius(4.0);
        button->layer()->setShadowPath(platform::Path::ellipse({2, 2, 20, 20}));
        button->layer()->setShadowOpacity(opacity);
        window->addSubview(button);
        window->drawFrame();
        return std::make_pair(window, button);
    };
    auto [pulsing, button] = glowing(1.0f);
    for (const float opacity : {0.25f, 0.6f}) {
        button->layer()->setShadowOpacity(opacity);
        pulsing->drawFrame();
        const auto fresh = glowing(opacity).first;
        const auto a = pulsing->snapshot(), b = fresh->snapshot();
        for (int y = 0; y < 48; y += 3)
            for (int x = 0; x < 48; x += 3) EXPECT_TRUE(pixelNear(*a, x, y, b->pixelAt(x, y), 2)) << opacity << " at " << x << ", " << y;
    }
}

TEST(WindowTest, ContentIsDrawnOnceUntilAskedAgain)
{
    class Drawing : public View {
    public:
        explicit Drawing(Rect frame) : View(frame) { setDrawsContent(true); }
        int draws = 0;
        void drawRect(platform::GraphicsContext& context, const Rect& rect) override
        {
            ++draws;
            context.setFillColor(*Color::rgb(0, 1, 0));
            context.fillRect({0, 0, rect.width / 2, rect.height});   // the left half, y downwards
        }
    };
    auto window = makeWindow(32, 32);
    auto drawing = make<Drawing>(Rect{0, 0, 32, 32});
    window->addSubview(drawing);
    window->drawFrame();
    EXPECT_EQ(drawing->draws, 1);
    EXPECT_TRUE(pixelNear(*window->snapshot(), 4, 4, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(*window->snapshot(), 28, 4, 0xFF000000));
    drawing->setCenter({20, 16});   // moving reuses the drawn pixels
    window->drawFrame();
    EXPECT_EQ(drawing->draws, 1);
    drawing->setNeedsDisplay();
    window->drawFrame();
    EXPECT_EQ(drawing->draws, 2);
}

TEST(WindowTest, AContentImageIsPlacedByItsGravity)
{
    auto window = makeWindow(32, 32);
    auto view = make<platform::ImageView>(Rect{0, 0, 32, 32});
    view->setImage(platform::Image::filled(8, 8, 0xFFFF00FF));
    view->setContentMode(platform::ContentMode::bottomRight);
    window->addSubview(view);
    window->drawFrame();
    const auto image = window->snapshot();
    EXPECT_TRUE(pixelNear(*image, 28, 28, 0xFFFF00FF));
    EXPECT_TRUE(pixelNear(*image, 20, 28, 0xFF000000));
}

}  // namespace

namespace {

/// Whether what `window` shows now, frame by frame, is what drawing it whole shows: pixels
/// within `tolerance` (a turned picture's smoothing rounds by a few levels according to where
/// the repainted area starts).
::testing::AssertionResult looksAsDrawnWhole(platform::Window& window, int tolerance)
{
    const auto shown = window.snapshot();
    window.setNeedsFullRedraw();
    window.drawFrame();
    const auto whole = window.snapshot();
    for (int y = 0; y < whole->pixelHeight(); ++y)
        for (int x = 0; x < whole->pixelWidth(); ++x)
            if (!pixelNear(*shown, x, y, whole->pixelAt(x, y), tolerance))
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << shown->pixelAt(x, y)
                                                     << ", drawn whole " << whole->pixelAt(x, y);
    return ::testing::AssertionSuccess();
}

/// A `side` × `side` picture: a disc filling it, or the whole square.
platform::Ref<platform::Image> pictureOf(double side, bool round)
{
    const auto bitmap = platform::GraphicsContext::makeBitmap(side, side);
    bitmap->clearRect({0, 0, side, side});
    bitmap->setFillColor(*Color::rgb(0.9, 0.5, 0.1));
    if (round) bitmap->fillEllipse({0, 0, side, side});
    else bitmap->fillRect({0, 0, side, side});
    // A mark off the centre, so that turning shows.
    bitmap->setFillColor(*Color::rgb(0.1, 0.2, 0.9));
    bitmap->fillRect({side / 2 - 4, 8, 8, side / 3});
    return bitmap->makeImage();
}

}  // namespace

TEST(WindowTest, ATurningRoundPictureRepaintsOnlyItsDisc)
{
    for (const bool round : {true, false}) {
        SCOPED_TRACE(round ? "a disc" : "a square");
        auto window = makeWindow(200, 200);
        window->setBackgroundColor(Color::white(1.0));
        auto record = make<platform::Layer>();
        record->setBounds({0, 0, 100, 100});
        record->setPosition({100, 100});
        record->setContents(pictureOf(100, round));
        window->layer()->addSublayer(record);
        window->drawFrame();
        for (const double degrees : {30.0, 75.0, 200.0}) {
            const platform::ActionsDisabled turnedAtOnce;
            record->setTransform(platform::AffineTransform::rotation(degrees * std::numbers::pi / 180.0));
            window->drawFrame();
            const Rect painted = window->statistics().lastDirtyBounds;
            // A disc keeps its place as it turns; a turned square reaches up to 71 points out.
            if (round) EXPECT_LE(painted.width, 106.0) << degrees;
            else EXPECT_GE(painted.width, 120.0) << degrees;
            EXPECT_TRUE(looksAsDrawnWhole(*window, 6)) << degrees;
        }
    }
}

TEST(WindowTest, AContainerThatDrawsNothingRepaintsOnlyWhatItHolds)
{
    auto window = makeWindow(200, 200);
    auto container = make<View>(Rect{20, 20, 160, 160});
    auto dot = make<View>(Rect{10, 10, 10, 10});
    dot->setBackgroundColor(Color::rgb(0, 1, 0));
    container->addSubview(dot);
    window->addSubview(container);
    window->drawFrame();

    container->setFrame({30, 20, 160, 160});   // the dot's old place and new, not the container's
    window->drawFrame();
    EXPECT_EQ(window->statistics().lastDirtyBounds, (Rect{30, 30, 20, 10}));
    EXPECT_TRUE(looksAsDrawnWhole(*window, 0));

    // Its clip rounded, what it holds is cut differently: repainted.
    container->setClipsToBounds(true);
    dot->setFrame({0, 0, 40, 40});
    window->drawFrame();
    container->layer()->setCornerRadius(30);
    window->drawFrame();
    EXPECT_EQ(window->statistics().lastDirtyBounds, (Rect{30, 20, 40, 40}));
    EXPECT_TRUE(looksAsDrawnWhole(*window, 0));
}

TEST(WindowTest, ChangesThatOverlapOrLieCloseArePaintedAsOneArea)
{
    auto window = makeWindow(300, 200);
    window->setBackgroundColor(Color::white(1.0));
    auto panel = make<View>(Rect{10, 10, 200, 150});
    panel->setBackgroundColor(Color::white(0.5));
    panel->layer()->setBorderWidth(2);
    panel->layer()->setBorderColor(Color::rgb(1, 0, 0));
    window->addSubview(panel);
    std::vector<platform::Ref<View>> lights;
    for (const Rect frame : {Rect{40, 40, 30, 30}, Rect{60, 50, 30, 30}, Rect{96, 40, 4, 30}, Rect{250, 150, 20, 20}}) {
        lights.push_back(make<View>(frame));
        lights.back()->setBackgroundColor(Color::rgb(0, 0, 1));
        if (frame.x < 200) panel->addSubview(lights.back());
        else window->addSubview(lights.back());
    }
    window->drawFrame();
    for (const auto& light : lights) light->setBackgroundColor(Color::rgb(0, 1, 0));
    // The three lights in the panel as one rectangle (their bounding box adds 680 points to
    // what they cover), the one far off apart.
    EXPECT_EQ(window->drawFrame().size(), 2u);
    EXPECT_TRUE(looksAsDrawnWhole(*window, 0));
    EXPECT_TRUE(pixelNear(*window->snapshot(), 11, 100, 0xFFFF0000));   // the panel's border stays
}

// Areas apart are painted one after the other; at every scale each lands in its place, whatever
// the painting of the one before left set.
TEST(WindowTest, EachRepaintedAreaLandsInItsPlaceAtEveryScale)
{
    for (const double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        auto window = makeWindow(200, 200);
        window->setScale(scale);
        window->setBackgroundColor(Color::white(1.0));
        std::vector<platform::Ref<View>> lights;
        for (const Rect frame : {Rect{10, 10, 20, 20}, Rect{150, 20, 20, 20}, Rect{60, 160, 30, 20}}) {
            lights.push_back(make<View>(frame));
            lights.back()->setBackgroundColor(Color::rgb(0, 0, 1));
            window->addSubview(lights.back());
        }
        window->drawFrame();
        for (const auto& light : lights) light->setBackgroundColor(Color::rgb(0, 1, 0));
        ASSERT_EQ(window->drawFrame().size(), 3u);
        const auto shown = window->snapshot();
        for (const auto& light : lights) {
            const Rect frame = light->frame();
            EXPECT_TRUE(pixelNear(*shown, int(frame.midX() * scale), int(frame.midY() * scale), 0xFF00FF00)) << frame.x;
        }
        EXPECT_TRUE(looksAsDrawnWhole(*window, 0));
    }
}

// A picture that lands between pixels (a window scale that is no whole number) is resampled at
// its place once and then copied, frame after frame: what shows is what resampling it there
// shows, at every place it takes.
TEST(WindowTest, APictureBetweenPixelsLooksTheSameFrameAfterFrame)
{
    const auto picture = pictureOf(40, false);
    const auto placedAt = [&picture](Rect frame) {
        auto window = makeWindow(120, 90);
        window->setScale(1.5);
        window->setBackgroundColor(Color::white(1.0));
        auto view = make<platform::ImageView>(frame);
        view->setImage(picture);
        window->addSubview(view);
        window->drawFrame();
        return std::make_pair(window, view);
    };
    const auto samePixels = [](const platform::Image& a, const platform::Image& b) -> ::testing::AssertionResult {
        for (int y = 0; y < a.pixelHeight(); ++y)
            for (int x = 0; x < a.pixelWidth(); ++x)
                if (!pixelNear(a, x, y, b.pixelAt(x, y), 1))
                    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << a.pixelAt(x, y) << ", not " << b.pixelAt(x, y);
        return ::testing::AssertionSuccess();
    };
    auto [window, view] = placedAt({10.3, 7.7, 40, 40});
    const auto first = window->snapshot();
    EXPECT_TRUE(pixelNear(*first, int(30 * 1.5), int(40 * 1.5), 0xFFE6801A, 2));   // the picture's orange
    for (int frame = 0; frame < 3; ++frame) {
        window->setNeedsFullRedraw();
        window->drawFrame();
        EXPECT_TRUE(samePixels(*window->snapshot(), *first)) << "frame " << frame;
    }
    // Moved by a fraction of a pixel, it shows as drawn there from the start; and back again.
    for (const Rect frame : {Rect{10.6, 8.1, 40, 40}, Rect{10.3, 7.7, 40, 40}}) {
        view->setFrame(frame);
        window->drawFrame();
        EXPECT_TRUE(samePixels(*window->snapshot(), *placedAt(frame).first->snapshot())) << frame.x;
    }
}

// A turned picture that is not round (a tone arm) and stands still is turned at its place once
// and then copied, frame after frame: what shows is what turning it there shows, within the
// rounding of laying the turned picture down, and at a new angle it shows as turned there.
TEST(WindowTest, ATurnedPictureStandingStillLooksTheSameFrameAfterFrame)
{
    const auto turnedAt = [](double degrees) {
        auto window = makeWindow(120, 120);
        window->setScale(1.5);
        window->setBackgroundColor(Color::white(1.0));
        auto arm = make<platform::Layer>();
        arm->setBounds({0, 0, 20, 70});
        arm->setPosition({60.3, 59.6});
        arm->setContents(pictureOf(40, false));
        arm->setTransform(platform::AffineTransform::rotation(degrees * std::numbers::pi / 180.0));
        window->layer()->addSublayer(arm);
        window->drawFrame();
        return std::make_pair(window, arm);
    };
    const auto samePixels = [](const platform::Image& a, const platform::Image& b) -> ::testing::AssertionResult {
        for (int y = 0; y < a.pixelHeight(); ++y)
            for (int x = 0; x < a.pixelWidth(); ++x)
                if (!pixelNear(a, x, y, b.pixelAt(x, y), 2))
                    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << a.pixelAt(x, y) << ", not " << b.pixelAt(x, y);
        return ::testing::AssertionSuccess();
    };
    auto [window, arm] = turnedAt(20.0);
    const auto first = window->snapshot();
    EXPECT_TRUE(pixelNear(*first, int(60.3 * 1.5), int(59.6 * 1.5 + 20.0), 0xFFE6801A, 2));   // the picture's orange
    EXPECT_TRUE(pixelNear(*first, 4, 4, 0xFFFFFFFF, 0));
    for (int frame = 0; frame < 3; ++frame) {
        window->setNeedsFullRedraw();
        window->drawFrame();
        EXPECT_TRUE(samePixels(*window->snapshot(), *first)) << "frame " << frame;
    }
    for (const double degrees : {20.4, 20.0}) {
        const platform::ActionsDisabled turnedAtOnce;
        arm->setTransform(platform::AffineTransform::rotation(degrees * std::numbers::pi / 180.0));
        window->drawFrame();
        EXPECT_TRUE(samePixels(*window->snapshot(), *turnedAt(degrees).first->snapshot())) << degrees;
    }
}

// Changes that overlap but are too far apart to join (a record's square and the needle beside
// it) are painted in pieces that leave no pixel painted twice.
TEST(WindowTest, OverlappingAreasThatStayApartPaintEachPixelOnce)
{
    auto window = makeWindow(300, 200);
    window->setBackgroundColor(Color::white(1.0));
    std::vector<platform::Ref<View>> lights;
    for (const Rect frame : {Rect{20, 20, 120, 120}, Rect{110, 10, 60, 170}}) {
        lights.push_back(make<View>(frame));
        lights.back()->setBackgroundColor(Color::rgb(0, 0, 1, 0.5));
        window->addSubview(lights.back());
    }
    window->drawFrame();
    for (const auto& light : lights) light->setBackgroundColor(Color::rgb(0, 1, 0, 0.5));
    const std::vector<Rect> areas = window->drawFrame();
    ASSERT_GE(areas.size(), 2u);
    double painted = 0.0;
    for (std::size_t a = 0; a < areas.size(); ++a) {
        painted += areas[a].width * areas[a].height;
        for (std::size_t b = a + 1; b < areas.size(); ++b) EXPECT_TRUE(areas[a].intersection(areas[b]).isEmpty()) << a << " and " << b;
    }
    EXPECT_DOUBLE_EQ(painted, 120.0 * 120.0 + 60.0 * 170.0 - 30.0 * 120.0);   // the two, their overlap once
    EXPECT_DOUBLE_EQ(window->statistics().lastDirtyPixels, painted);
    EXPECT_TRUE(looksAsDrawnWhole(*window, 0));
}

namespace {

/// A record-like picture `side` points wide: a plain disc with a mark at its centre and dots on
/// its rim, so that only the middle and the rim change as it turns; `specks` adds marks in the
/// plain ring (at a third and two thirds of the way out), which then changes too.
platform::Ref<platform::Image> recordOf(double side, bool specks)
{
    const double r = side / 2.0;
    const auto bitmap = platform::GraphicsContext::makeBitmap(side, side);
    bitmap->clearRect({0, 0, side, side});
    bitmap->setFillColor(*Color::rgb(0.15, 0.15, 0.2));
    bitmap->fillEllipse({0, 0, side, side});
    bitmap->setFillColor(*Color::rgb(0.9, 0.8, 0.2));
    bitmap->fillRect({r - 2, r - 0.25 * r, 4, 0.2 * r});   // the mark, inside a quarter of the radius
    for (int dot = 0; dot < 24; ++dot) {
        const double angle = dot * std::numbers::pi / 12.0, at = 0.92 * r;
        bitmap->fillEllipse({r + at * std::cos(angle) - 1.5, r + at * std::sin(angle) - 1.5, 3, 3});
    }
    if (specks)
        for (const double out : {0.45, 0.7}) bitmap->fillRect({r + out * r - 1, r - 1, 2, 2});
    return bitmap->makeImage();
}

}  // namespace

// A turning round picture whose ring looks the same at every turn shows as turning it whole
// does (the ring drawn upright, the middle and the rim turned), at every scale and angle, within
// the levels by which a turned picture's smoothing rounds according to where a row of it starts
// (Qt's fast smoothing weighs neighbours in sixteenths: up to a sixteenth of the full range).
TEST(WindowTest, ATurningRecordShowsAsTurningItWholeDoes)
{
    for (const double scale : {1.0, 800.0 / 768.0, 2.0}) {
        const auto recordWindow = [scale](bool specks) {
            auto window = makeWindow(240, 240);
            window->setScale(scale);
            window->setBackgroundColor(Color::white(1.0));
            auto record = make<platform::Layer>();
            record->setBounds({0, 0, 200, 200});
            record->setPosition({120.3, 119.6});
            record->setContents(recordOf(200, specks));
            window->layer()->addSublayer(record);
            return std::make_pair(window, record);
        };
        // With the specks nothing stays the same as it turns: drawn turned whole.
        auto [shownWindow, shownRecord] = recordWindow(false);
        auto [wholeWindow, wholeRecord] = recordWindow(true);
        // Turning on, frame after frame: the upright ring is drawn, then kept and copied.
        for (const double degrees : {37.0, 151.0, 263.5, 301.2}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", " << degrees << " degrees");
            const double turn = degrees * std::numbers::pi / 180.0;
            for (const auto& [window, record] : {std::pair{shownWindow, shownRecord}, std::pair{wholeWindow, wholeRecord}}) {
                const platform::ActionsDisabled turnedAtOnce;
                record->setTransform(platform::AffineTransform::rotation(turn));
                window->setNeedsFullRedraw();
                window->drawFrame();
            }
            const auto shown = shownWindow->snapshot(), whole = wholeWindow->snapshot();
            int compared = 0;
            for (int y = 0; y < shown->pixelHeight(); ++y)
                for (int x = 0; x < shown->pixelWidth(); ++x) {
                    bool nearSpeck = false;
                    for (const double out : {0.45, 0.7}) {
                        const double sx = (120.3 + out * 100.0 * std::cos(turn)) * scale, sy = (119.6 + out * 100.0 * std::sin(turn)) * scale;
                        nearSpeck = nearSpeck || std::hypot(x + 0.5 - sx, y + 0.5 - sy) < 5.0 * scale;
                    }
                    if (nearSpeck) continue;
                    ++compared;
                    ASSERT_TRUE(pixelNear(*shown, x, y, whole->pixelAt(x, y), 16)) << "pixel " << x << ", " << y;
                }
            EXPECT_GT(compared, shown->pixelWidth() * shown->pixelHeight() * 9 / 10);
        }
    }
}
