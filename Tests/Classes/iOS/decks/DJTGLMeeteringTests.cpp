#include "Classes/iOS/decks/DJTGLMeetering.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/iOS/decks/DJTGLMonoMetering.h"
#include "Support/DeckViewFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/GL/GLLayer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace meteringtests {

using platform::make;

constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kLitGreen = 0xFF33D17A;
constexpr std::uint32_t kUnlit = 0xFF2C3036;
constexpr std::uint32_t kClipRed = 0xFFFF3B30;

class StereoMeterTest : public ::testing::Test {
protected:
    StereoMeterTest()
    {
        meter->setFrame({0, 0, 20, 100});
        meter->awakeFromNib();
    }
    /// One frame: drawn only when something it shows changed.
    void frame() { meter->updateDrawing(); }
    /// The LED centre of row `i` of the left column, in GL pixels.
    int ledY(int i) const { return static_cast<int>(std::ceil(5.0 + i * meter->ledHeight())); }

    const platform::DeviceProfileOverride retina{qbtest::profileOfScale(2.0)};
    platform::Ref<DJTGLMeetering> meter = make<DJTGLMeetering>();
};

TEST_F(StereoMeterTest, AHundredPointMeterAtScaleTwoHasThirtyOneLEDsSixPixelsApart)
{
    frame();
    EXPECT_EQ(meter->ledCount(), 31);
    EXPECT_FLOAT_EQ(meter->ledHeight(), 6.0f);
    // The clip LEDs are centred at floor(200 - 5) - 1.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 8, 194), kUnlit, 6));
    meter->setLeftClipping(true);
    frame();
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 8, 194), kClipRed, 6));
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 32, 194), kUnlit, 6));
}

TEST_F(StereoMeterTest, HalfLevelLightsTheLEDsTheRuleGives)
{
    meter->setLeftValue(0.5f);
    meter->setRightValue(0.25f);
    frame();
    // truncate(32 × 0.5) = 16 and truncate(32 × 0.25) = 8 LEDs from the bottom.
    ASSERT_EQ(meter->onLeftCount(), 16);
    ASSERT_EQ(meter->onRightCount(), 8);
    for (int i = 0; i < meter->ledCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 8, ledY(i)), i < 16 ? kLitGreen : kUnlit, 6));
        EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 32, ledY(i)), i < 8 ? kLitGreen : kUnlit, 6));
    }
    // Beside the LEDs and between the columns the background shows.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 0, ledY(3)), kGrey, 3));
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 20, ledY(3)), kGrey, 3));
}

// The meter as the LED pictures drawn by the rule on the grey ground, painted by the bitmap
// drawing, against the GL meter: the bottom and the top 64 rows.
TEST_F(StereoMeterTest, TheDrawnMeterMatchesTheLEDsPaintedAtTheirPlaces)
{
    meter->setLeftValue(0.5f);
    meter->setRightValue(1.0f);
    meter->setRightClipping(true);
    frame();
    const auto on = QBPlatformResources::platformImageNamed("led-green.png");
    const auto off = QBPlatformResources::platformImageNamed("led-off.png");
    const auto red = QBPlatformResources::platformImageNamed("led-red.png");
    ASSERT_TRUE(on && off && red);
    ASSERT_EQ(off->pixelHeight(), 10);
    const auto reference = platform::GraphicsContext::makeBitmap(40, 200);
    reference->setFillColor(*platform::Color::fromARGB(kGrey));
    reference->fillRect({0, 0, 40, 200});
    const auto place = [&](const platform::Image& led, double x, double y) {
        reference->drawImage(led, {std::round(x - 8.0), std::round(y - 5.0), 16.0, 10.0});
    };
    for (int i = 0; i < meter->ledCount(); ++i) {
        place(i < meter->onLeftCount() ? *on : *off, 8, ledY(i));
        place(i < meter->onRightCount() ? *on : *off, 32, ledY(i));
    }
    place(*off, 8, 194);
    place(*red, 32, 194);
    const auto expected = reference->makeImage();
    const auto drawn = qbtest::presentedImage(*meter);
    ASSERT_TRUE(drawn);
    for (const platform::Rect rows : {platform::Rect{0, 136, 40, 64}, platform::Rect{0, 0, 40, 64}})
        EXPECT_TRUE(qbtest::imagesNear(*qbtest::cropped(*drawn, rows), *qbtest::cropped(*expected, rows)));
}

struct LevelCase {
    float level;
    int lit;
};

class StereoMeterLevelTest : public StereoMeterTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(StereoMeterLevelTest, LightsTheTruncatedShareClampedToTheColumn)
{
    frame();
    meter->setLeftValue(GetParam().level);
    EXPECT_EQ(meter->onLeftCount(), GetParam().lit);
}

INSTANTIATE_TEST_SUITE_P(Levels, StereoMeterLevelTest,
                         ::testing::Values(LevelCase{1.0f, 31}, LevelCase{2.5f, 31}, LevelCase{1.0f / 32.0f - 1e-4f, 0},
                                           LevelCase{1.0f / 32.0f, 1}, LevelCase{-0.5f, 0}, LevelCase{NAN, 0}));

TEST_F(StereoMeterTest, RedrawsOnlyWhenTheLitLEDsOrAClipLEDChange)
{
    frame();
    const auto presented = [&] { return meter->glLayer().presentedFrames(); };
    const std::uint64_t first = presented();
    EXPECT_EQ(first, 1u);
    frame();
    EXPECT_EQ(presented(), first);   // nothing changed
    meter->setLeftValue(0.5f);
    frame();
    EXPECT_EQ(presented(), first + 1);
    meter->setLeftValue(0.51f);   // still 16 LEDs
    frame();
    EXPECT_EQ(presented(), first + 1);
    meter->setLeftClipping(false);   // unchanged
    frame();
    EXPECT_EQ(presented(), first + 1);
    meter->setRightClipping(true);
    frame();
    EXPECT_EQ(presented(), first + 2);
}

TEST_F(StereoMeterTest, ALevelSetBeforeTheFirstFrameShows)
{
    // The binding pushes the deck's level at once, before the LEDs are counted.
    auto early = make<DJTGLMeetering>();
    early->setFrame({0, 0, 20, 100});
    early->awakeFromNib();
    early->setLeftValue(0.5f);
    early->updateDrawing();
    EXPECT_EQ(early->onLeftCount(), 16);
}

TEST_F(StereoMeterTest, AFrameChangeCountsTheLEDsAgain)
{
    meter->setLeftValue(1.0f);
    frame();
    meter->setFrame({0, 0, 20, 50});
    meter->layoutIfNeeded();   // the window's layout pass drops the framebuffer
    frame();
    // 2 × 48 − 10 = 86 pixels: 14 LEDs at a pitch of 6.
    EXPECT_EQ(meter->ledCount(), 14);
    EXPECT_EQ(meter->onLeftCount(), 14);
    EXPECT_EQ(meter->framebufferHeight(), 100);
}

// The columns copied from their kept lit and unlit pictures, with the LEDs around each lit top
// drawn over them, are the columns drawn LED by LED, pixel for pixel: at every lit count near
// the ends and in the middle, with and without the clip LEDs, and after the meter grew.
TEST_F(StereoMeterTest, ColumnsFromTheKeptPicturesAreTheColumnsDrawnLEDByLED)
{
    // Over a backdrop (an image view behind the meter, striped so that a misplaced row shows).
    std::vector<std::uint32_t> stripes;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 40; ++x) stripes.push_back((x + y) % 3 == 0 ? 0xFF203040u : 0xFF605850u);
    auto container = make<platform::View>(platform::Rect{0, 0, 40, 160});
    auto background = make<platform::ImageView>(platform::Image::fromPixels(40, 160, stripes));
    background->setFrame({0, 0, 40, 160});
    container->addSubview(background);
    container->addSubview(meter);
    meter->setBackgroundImageView(background);
    const auto both = [&](float left, float right, bool leftClip, bool rightClip) {
        SCOPED_TRACE(::testing::Message() << left << " " << right << " " << leftClip << rightClip);
        meter->setLeftValue(left);
        meter->setRightValue(right);
        meter->setLeftClipping(leftClip);
        meter->setRightClipping(rightClip);
        meter->setKeepsColumnPictures(true);
        frame();
        const auto kept = qbtest::presentedImage(*meter);
        meter->setKeepsColumnPictures(false);
        frame();
        const auto drawn = qbtest::presentedImage(*meter);
        ASSERT_TRUE(kept && drawn);
        EXPECT_TRUE(qbtest::imagesNear(*kept, *drawn, 0));
        EXPECT_TRUE(meter->glLayer().backdrop());
    };
    const float step = 1.0f / 32.0f;
    for (const float left : {0.0f, step, 2.0f * step, 0.5f, 1.0f - step, 1.0f})
        for (const float right : {0.0f, step, 0.3f, 1.0f}) both(left, right, left > 0.9f, right < 0.1f);
    // Wider, with the columns apart, and taller.
    meter->setFrame({4, 2, 36, 150});
    meter->layoutIfNeeded();
    for (const float level : {0.0f, 0.04f, 0.61f, 1.0f}) both(level, 1.0f - level, false, true);
}

// A meter narrower than two LEDs: its columns overlap, and where they meet the right column's
// LEDs lie over the left's, lit or not, as row by row they always did.
TEST_F(StereoMeterTest, WhereNarrowColumnsOverlapTheRightOneLiesOnTop)
{
    meter->setFrame({0, 0, 12, 100});
    meter->layoutIfNeeded();
    meter->setLeftValue(1.0f);
    meter->setRightValue(0.0f);
    meter->setLeftClipping(true);
    frame();
    ASSERT_EQ(meter->onLeftCount(), meter->ledCount());
    // 24 pixels wide: the left LEDs are centred at 8, the right ones at 16, each 16 wide.
    for (const int i : {0, 10, 20}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 3, ledY(i)), kLitGreen, 6));
        EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 12, ledY(i)), kUnlit, 6));
    }
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 3, 194), kClipRed, 6));
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 12, 194), kUnlit, 6));
}

class MonoMeterTest : public ::testing::Test {
protected:
    MonoMeterTest()
    {
        meter->setFrame({0, 0, 10, 99});
        meter->awakeFromNib();
    }
    const platform::DeviceProfileOverride retina{qbtest::profileOfScale(2.0)};
    platform::Ref<DJTGLMonoMetering> meter = make<DJTGLMonoMetering>();
};

TEST_F(MonoMeterTest, TheLouderChannelLightsItsRoundedShareOfTheLEDs)
{
    meter->setLeftValue(0.2f);
    meter->setRightValue(0.5f);
    meter->updateDrawing();
    EXPECT_FLOAT_EQ(meter->monoValue(), 0.5f);
    EXPECT_EQ(meter->litCount(), 12);   // round(11.5), halves away from zero
    EXPECT_EQ(meter->fullHeight(), 198);
    EXPECT_EQ(meter->ledHeight(), 8);
    // LED 11 (rows 88 to 94) is lit, LED 12 (rows 96 to 102) is not.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 10, 91), kLitGreen, 6));
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 10, 99), kUnlit, 6));
    meter->setRightValue(1.7f);
    EXPECT_EQ(meter->litCount(), 23);
}

TEST_F(MonoMeterTest, TheClipBandShowsWhileEitherChannelClips)
{
    meter->updateDrawing();
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 10, 195), kUnlit, 6));
    meter->setLeftClipping(true);
    meter->setRightClipping(true);
    meter->updateDrawing();
    EXPECT_TRUE(meter->monoClipping());
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 10, 195), kClipRed, 6));
    meter->setLeftClipping(false);
    meter->updateDrawing();
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 10, 195), kClipRed, 6));
    meter->setRightClipping(false);
    meter->updateDrawing();
    EXPECT_FALSE(meter->monoClipping());
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*meter, 10, 195), kUnlit, 6));
}

}  // namespace meteringtests
