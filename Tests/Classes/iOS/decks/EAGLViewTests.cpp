/*
 * Checks when a GL view redraws, how large its framebuffer is and where its drawing lands, by
 * reading back pixels it presented. Each test plugs drawing into a subclass of the view; an update
 * asks for textures, runs that drawing and presents. Most tests share a woken view of 40 × 20
 * points at scale 1, so points equal pixels and positions can be worked out by hand. GL objects
 * made outside the drawing hook come after setFramebuffer or a first update, because they need a
 * current context.
 */
#include "Classes/iOS/decks/EAGLView.h"

#include "Classes/iOS/decks/QBGLLayer.h"
#include "Classes/iOS/decks/QBGLUtilities.h"
#include "Support/DeckViewFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"
#include "Platform/GL/GLCapabilities.h"
#include "Platform/GL/GLFramebuffers.h"
#include "Platform/GL/GLLayer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <functional>

namespace eaglviewtests {

using platform::make;

constexpr std::uint32_t kGrey = 0xFF808080, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

/// A GL view whose drawing and textures the test gives.
class HookedView : public EAGLView {
public:
    using EAGLView::EAGLView;
    bool initGLElements() override
    {
        ++elementAsks;
        return elementsReady;
    }
    void drawViewForTime(double) override
    {
        // Counted even when no hook is set, so a test can count the frames that reached drawing.
        ++draws;
        if (draw) draw(*this);
    }
    bool usePerspectiveProjection() const override { return perspective; }

    std::function<void(HookedView&)> draw;
    bool elementsReady = true;
    bool perspective = false;
    int elementAsks = 0;
    int draws = 0;
};

void fillWorld(const platform::Rect& rect, std::uint32_t argb)
{
    QBGLUtilities::drawRectWithColor(rect, *platform::Color::fromARGB(argb));
}

class EAGLViewTest : public ::testing::Test {
protected:
    // The frame is set first so that the view has its size when awakeFromNib gives it a context.
    EAGLViewTest()
    {
        view->setFrame({0, 0, 40, 20});
        view->awakeFromNib();
    }
    std::uint64_t presented() const { return view->glLayer().presentedFrames(); }

    // Declared before the view: members are built in this order and destroyed in reverse, so the
    // scale of 1 holds for the view's whole life.
    const platform::DeviceProfileOverride profile{qbtest::profileOfScale(1.0)};
    platform::Ref<HookedView> view = make<HookedView>();
};

// A new view starts dirty, so the first update presents without being asked. That update clears
// the flag, the second leaves the count at 1, and setting the flag brings frame 2.
TEST_F(EAGLViewTest, RedrawsOnlyWhileDirty)
{
    view->updateDrawing();
    EXPECT_EQ(presented(), 1u);
    EXPECT_EQ(view->draws, 1);
    EXPECT_FALSE(view->needsRedraw());
    EXPECT_EQ(qbtest::glPixel(*view, 5, 5), kGrey);   // the clear colour
    view->updateDrawing();
    EXPECT_EQ(presented(), 1u);
    view->setNeedsRedraw(true);
    view->updateDrawing();
    EXPECT_EQ(presented(), 2u);
    EXPECT_EQ(view->draws, 2);
}

// The first frame is told no: it presents bare grey and still clears the dirty flag, so whoever
// finishes the textures has to mark the view again. The second is told yes and draws, the third
// draws without asking, which makes two asks and two draws.
TEST_F(EAGLViewTest, AFrameWhoseTexturesAreNotReadyClearsAndPresentsAndDrawsFromTheNext)
{
    view->elementsReady = false;
    view->draw = [](HookedView& v) { fillWorld(v.glWorldBounds(), kRed); };
    view->updateDrawing();
    EXPECT_EQ(view->elementAsks, 1);
    EXPECT_EQ(view->draws, 0);
    EXPECT_EQ(presented(), 1u);
    EXPECT_FALSE(view->needsRedraw());
    EXPECT_EQ(qbtest::glPixel(*view, 5, 5), kGrey);
    view->elementsReady = true;
    view->setNeedsRedraw(true);
    view->updateDrawing();
    view->setNeedsRedraw(true);
    view->updateDrawing();
    EXPECT_EQ(view->elementAsks, 2);   // asked until it answered yes
    EXPECT_EQ(view->draws, 2);
    EXPECT_EQ(qbtest::glPixel(*view, 5, 5), kRed);
}

// Without a context the update leaves the dirty flag set, so the request for a frame is not lost,
// and the framebuffer calls report failure by returning false.
TEST(EAGLViewWithoutContextTest, DrawsNothingAndStaysDirty)
{
    auto view = make<HookedView>(platform::Rect{0, 0, 10, 10});   // never woken: no context
    view->setNeedsRedraw(true);
    view->updateDrawing();
    EXPECT_TRUE(view->needsRedraw());
    EXPECT_FALSE(view->setFramebuffer());
    EXPECT_FALSE(view->presentFramebuffer());
    view->flush();
    EXPECT_EQ(view->draws, 0);
    EXPECT_EQ(view->glLayer().presentedFrames(), 0u);
}

TEST_F(EAGLViewTest, AnIncompleteFramebufferIsLoggedOnceAndMadeAgain)
{
    view->updateDrawing();
    const platform::LogCapture log;
    // It takes two failures in a row to show that the message is logged once and not once per
    // attempt. The capture starts after a good first frame, so it counts just these two.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(view->setFramebuffer());
        platform::GLFramebuffers::deleteRenderbuffer(view->colorRenderbuffer());   // the framebuffer loses its storage
        view->setNeedsRedraw(true);
        view->updateDrawing();
        EXPECT_TRUE(view->needsRedraw());   // tried again at the next frame
    }
    EXPECT_EQ(log.count("Failed to make complete framebuffer object 8cd7"), 1u) << ::testing::PrintToString(log.lines());
    // No setNeedsRedraw here: the failed frame left the view dirty, and that is enough for this
    // update to recover.
    view->updateDrawing();
    EXPECT_FALSE(view->needsRedraw());
    EXPECT_EQ(qbtest::glPixel(*view, 5, 5), kGrey);
}

TEST_F(EAGLViewTest, AResizedViewDrawsAtItsNewPixelSize)
{
    view->updateDrawing();
    view->setFrame({0, 0, 30, 10});
    view->layoutIfNeeded();
    view->setNeedsRedraw(true);
    view->updateDrawing();
    EXPECT_EQ(view->framebufferWidth(), 30);
    EXPECT_EQ(view->framebufferHeight(), 10);
    EXPECT_EQ(qbtest::presentedImage(*view)->pixelWidth(), 30);
}

TEST(EAGLViewScaleTest, TheContentScaleIsTwoOnScreensOfTwoOrMore)
{
    // A screen of 3 is capped at a content scale of 2, so a view 10 points wide gets 20 pixels
    // there and not 30.
    for (const auto& [screen, content] : {std::pair{1.0, 1.0}, std::pair{2.0, 2.0}, std::pair{3.0, 2.0}}) {
        const platform::DeviceProfileOverride profile(qbtest::profileOfScale(screen));
        auto view = make<HookedView>(platform::Rect{0, 0, 10, 5});
        view->awakeFromNib();
        view->updateDrawing();
        EXPECT_DOUBLE_EQ(view->contentScaleFactor(), content);
        EXPECT_EQ(view->framebufferWidth(), int(10 * content));
        EXPECT_DOUBLE_EQ(qbtest::presentedImage(*view)->scale(), content);
    }
}

// Drawing at depth zero must land on the same pixels in either projection. The corner probes show
// that the world bounds fill the framebuffer, the small rectangle that nothing is shifted or
// scaled.
TEST_F(EAGLViewTest, BothProjectionsHitTheFramebuffersPixelsAtZeroDepth)
{
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective);
        view->perspective = perspective;
        view->draw = [](HookedView& v) {
            fillWorld(v.glWorldBounds(), kRed);
            // Covers x 10 to 13 and y 5 to 7, as the far edges at 14 and 8 are exclusive.
            fillWorld({10, 5, 4, 3}, kGreen);
        };
        view->setNeedsRedraw(true);
        view->updateDrawing();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 19}, std::pair{39, 19}})
            EXPECT_EQ(qbtest::glPixel(*view, x, y), kRed);
        EXPECT_EQ(qbtest::glPixel(*view, 10, 5), kGreen);
        EXPECT_EQ(qbtest::glPixel(*view, 13, 7), kGreen);
        EXPECT_EQ(qbtest::glPixel(*view, 14, 7), kRed);
        EXPECT_EQ(qbtest::glPixel(*view, 9, 5), kRed);
    }
    // The eye sits over the middle of the 40 × 20 view. Its height is half the view's height over
    // a fixed factor, 10 / 2.706 or about 3.695.
    const QBEyePosition eye = view->getEyeX();
    EXPECT_FLOAT_EQ(eye.x, 20.0f);
    EXPECT_FLOAT_EQ(eye.y, 10.0f);
    EXPECT_FLOAT_EQ(eye.z, static_cast<float>(10.0 / 2.7060139179229736));
}

TEST_F(EAGLViewTest, APointMovedAlongTheLineOfSightKeepsItsPlaceInThePerspective)
{
    view->perspective = true;
    view->draw = [](HookedView& v) {
        const QBEyePosition eye = v.getEyeX();
        const float depth = 3.0f;
        // Extends the ray from the eye through a depth-zero point to three times its length. With
        // the eye at (20, 10, 3.695), the point (10, 5) becomes (-10, -5, -7.39), and the
        // perspective division by the tripled distance brings it back to pixel (10, 5). An
        // orthographic projection would leave the rectangle enlarged.
        const auto away = [&](float x, float y) {
            return std::array<GLfloat, 3>{eye.x + (x - eye.x) * depth, eye.y + (y - eye.y) * depth, eye.z - eye.z * depth};
        };
        const auto a = away(10, 5), b = away(10, 8), c = away(14, 5), d = away(14, 8);
        const GLfloat vertices[12] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]};
        glDisable(GL_TEXTURE_2D);
        glColor4f(0, 1, 0, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The vertex pointer refers to a local array, so the array state is switched off before
        // that goes out of scope.
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    view->updateDrawing();
    EXPECT_EQ(qbtest::glPixel(*view, 10, 5), kGreen);
    EXPECT_EQ(qbtest::glPixel(*view, 13, 7), kGreen);
    EXPECT_EQ(qbtest::glPixel(*view, 14, 7), kGrey);
    EXPECT_EQ(qbtest::glPixel(*view, 12, 8), kGrey);
}

TEST_F(EAGLViewTest, TheBackgroundIsThePartOfTheImageViewBehindTheView)
{
    // An image 60 points wide: red on its left 30 points, blue on its right.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) pixels.push_back(x < 30 ? kRed : kBlue);
    // Image and view share one container, so the part to cut follows from how their frames
    // overlap: image columns 20 to 59 at first, 0 to 39 after the move.
    auto container = make<platform::View>(platform::Rect{0, 0, 60, 20});
    auto background = make<platform::ImageView>(platform::Image::fromPixels(60, 20, pixels));
    background->setFrame({0, 0, 60, 20});
    container->addSubview(background);
    container->addSubview(view);
    view->setFrame({20, 0, 40, 20});
    view->layoutIfNeeded();
    view->setBackgroundImageView(background);
    EXPECT_TRUE(view->needsRedraw());
    view->updateDrawing();
    ASSERT_TRUE(view->backgroundLayer());
    EXPECT_EQ(qbtest::glPixel(*view, 5, 10), kRed);    // image x = 25
    EXPECT_EQ(qbtest::glPixel(*view, 15, 10), kBlue);  // image x = 35
    EXPECT_EQ(qbtest::glPixel(*view, 39, 19), kBlue);
    // A frame change drops it; the next drawing frame cuts it again.
    view->setFrame({0, 0, 40, 20});
    EXPECT_FALSE(view->backgroundLayer());
    EXPECT_TRUE(view->needsRedraw());
    view->layoutIfNeeded();
    view->updateDrawing();
    EXPECT_EQ(qbtest::glPixel(*view, 35, 10), kBlue);
    EXPECT_EQ(qbtest::glPixel(*view, 25, 10), kRed);
}

// Textures ---------------------------------------------------------------------------------------

platform::Ref<platform::Image> solid(int width, int height, std::uint32_t argb)
{
    return platform::Image::filled(width, height, argb);
}

// Sides are rounded up to a power of two, and usedPortion is the image's share of them: 100 / 128
// = 0.78125 and 60 / 64 = 0.9375. Sides of 64 stay as they are. A null image gives name 0, which
// is no texture in GL.
TEST_F(EAGLViewTest, TexturesArePowersOfTwoWithTheImageInTheirCorner)
{
    ASSERT_TRUE(view->setFramebuffer());
    const QBGLTexture wide = QBGLUtilities::textureForImage(solid(100, 60, kRed).get());
    EXPECT_EQ(wide.totalTextureSize, (platform::Size{128, 64}));
    EXPECT_EQ(wide.usedImageSize, (platform::Size{100, 60}));
    EXPECT_EQ(wide.usedPortion, (platform::Size{0.78125, 0.9375}));
    EXPECT_EQ(wide.anchorPoint, (platform::Point{0.5, 0.5}));
    EXPECT_FLOAT_EQ(wide.opacity, 1.0f);
    const QBGLTexture square = QBGLUtilities::textureForImage(solid(64, 64, kRed).get());
    EXPECT_EQ(square.usedPortion, (platform::Size{1, 1}));
    EXPECT_EQ(QBGLUtilities::textureForImage(nullptr).txtName, 0u);
    EXPECT_GE(QBGLUtilities::getMaxGLTextureSideSize(), 512);
    QBGLUtilities::deleteTexture(wide);
    QBGLUtilities::deleteTexture(square);
}

// The position is the picture's middle, and the origin lies half the image size before it: 50.5 -
// 10.5 = 40 and 20.5 - 5.5 = 15.
TEST_F(EAGLViewTest, ATextureDrawnAtAPositionHasItsOriginRounded)
{
    QBGLTexture texture;
    texture.usedImageSize = {21, 11};
    EXPECT_EQ(QBGLUtilities::originForPosition(texture, {50.5, 20.5}), (platform::Point{40, 15}));
    // A 21 × 11 red picture at (20.5, 10.5) covers x 10 to 30 and y 5 to 15.
    view->setFrame({0, 0, 40, 20});
    view->draw = [](HookedView&) {
        static QBGLTexture red;
        // The static outlives this test's view, so a name that the current context does not know
        // is replaced by a new texture.
        if (red.txtName == 0 || !glIsTexture(red.txtName)) red = QBGLUtilities::textureForImage(solid(21, 11, kRed).get());
        QBGLUtilities::drawTextureAtPosition(red, {20.5, 10.5});
    };
    view->updateDrawing();
    EXPECT_EQ(qbtest::glPixel(*view, 10, 5), kRed);
    EXPECT_EQ(qbtest::glPixel(*view, 30, 15), kRed);
    EXPECT_EQ(qbtest::glPixel(*view, 9, 5), kGrey);
    EXPECT_EQ(qbtest::glPixel(*view, 31, 15), kGrey);
    EXPECT_EQ(qbtest::glPixel(*view, 10, 16), kGrey);
}

// The texture has to fit a limit of 16, yet usedImageSize keeps the picture's own 40 × 20, so it
// is still drawn at full size.
TEST_F(EAGLViewTest, AnImageBeyondTheLargestTextureSideIsScaledIntoIt)
{
    const platform::GLCapabilitiesOverride small({true, true, true, 16});
    view->draw = [](HookedView& v) {
        // 40 × 20: green on the left half, red on the right.
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) pixels.push_back(x < 20 ? kGreen : kRed);
        const QBGLTexture texture = QBGLUtilities::textureForImage(platform::Image::fromPixels(40, 20, pixels).get());
        EXPECT_EQ(texture.usedImageSize, (platform::Size{40, 20}));
        QBGLUtilities::drawTextureAtOrigin(texture, {0, 0});
        QBGLUtilities::deleteTexture(texture);
    };
    view->updateDrawing();
    // Stretching the reduced picture blends colours, so the check allows a difference of 8 and
    // probes away from the edge at x = 20.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*view, 5, 10), kGreen, 8));
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*view, 34, 10), kRed, 8));
}

// One marked column and one marked row make a flip or a shift by a single pixel visible. The
// layer's position is its centre, hence (20, 10).
TEST_F(EAGLViewTest, ALayerOfTheViewsPixelSizeCoversItExactly)
{
    ASSERT_TRUE(view->setFramebuffer());
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) pixels.push_back(x == 0 || y == 19 ? kBlue : kRed);   // left column, bottom row blue
    const auto layer = QBGLLayer::layerWithImage(*platform::Image::fromPixels(40, 20, pixels), *view);
    EXPECT_EQ(layer->position(), (platform::Point{20, 10}));
    view->draw = [&layer](HookedView&) { layer->drawLayer(); };
    view->updateDrawing();
    EXPECT_EQ(qbtest::glPixel(*view, 0, 10), kBlue);
    EXPECT_EQ(qbtest::glPixel(*view, 1, 10), kRed);
    EXPECT_EQ(qbtest::glPixel(*view, 20, 0), kBlue);   // the picture's bottom row is GL's first
    EXPECT_EQ(qbtest::glPixel(*view, 20, 1), kRed);
    EXPECT_EQ(qbtest::glPixel(*view, 39, 19), kRed);
}

// Each change starts from a clean view, so the flag can come only from that change. A new opacity
// reaches the texture but asks for no frame, so code that fades a layer has to mark the view
// itself.
TEST_F(EAGLViewTest, ALayerRedrawsItsViewWhenItMovesButNotWhenItFades)
{
    view->updateDrawing();
    const auto layer = QBGLLayer::layerWithImage(*solid(4, 4, kRed), *view);
    view->setNeedsRedraw(false);
    layer->setOpacity(0.5f);
    EXPECT_FALSE(view->needsRedraw());
    EXPECT_FLOAT_EQ(layer->texture().opacity, 0.5f);
    // Hiding comes last because the check after the loop needs a layer that is already hidden.
    const std::function<void()> changes[] = {[&] { layer->setPosition({3, 3}); }, [&] { layer->setRotation(10.0f); },
                                             [&] { layer->setAnchorPoint({0, 0}); }, [&] { layer->setHidden(true); }};
    for (const auto& change : changes) {
        view->setNeedsRedraw(false);
        change();
        EXPECT_TRUE(view->needsRedraw());
    }
    view->setNeedsRedraw(false);
    layer->setHidden(true);   // unchanged
    EXPECT_FALSE(view->needsRedraw());
    EXPECT_EQ(layer->texture().anchorPoint, (platform::Point{0, 0}));
}

TEST_F(EAGLViewTest, TheLoadingLayerIsABusyWheelOfTheSizeAsked)
{
    ASSERT_TRUE(view->setFramebuffer());
    const auto wheel = QBGLLayer::loadingLayerForSize({40, 20}, *view);
    EXPECT_EQ(wheel->imgSize(), (platform::Size{40, 20}));
    view->draw = [&wheel](HookedView&) { wheel->drawLayer(); };
    view->updateDrawing();
    // Spokes of the wheel lie 0.28 to 0.41 of 20 pixels from the middle; the middle is clear.
    EXPECT_EQ(qbtest::glPixel(*view, 20, 10), kGrey);
    // The wheel is sized by the shorter side, so it stays round in a 40 × 20 layer: 2 × 0.41 × 20
    // is 16.4 pixels each way.
    const platform::Rect ink = qbtest::inkBounds(*qbtest::presentedImage(*view), kGrey, 12);
    EXPECT_NEAR(ink.width, 2 * 0.41 * 20, 3.0);
    EXPECT_NEAR(ink.height, 2 * 0.41 * 20, 3.0);
}

}  // namespace eaglviewtests
