/*
 * Draws small pictures into bitmap contexts and reads pixels back to check orientation, repeated
 * drawing, stretching, clipping, blending, alpha-only storage, size limits and shadows. A
 * context's y grows upwards from the bottom left while an image's row 0 is its top, so a fill at y
 * = 0 shows up in the last row. Tests that need a downward y translate by the height and then
 * scale y by −1. Clips and blend modes stay with their context and affect what is drawn after
 * them, so the order of calls matters.
 */
#include "Platform/UI/GraphicsContext.h"

#include "Support/PixelProbe.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <vector>

namespace {

using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using qbtest::pixelNear;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0x00000000;

// A 2 × 2 image: red and green on top, blue and white below.
platform::Ref<Image> quadrants()
{
    return Image::fromPixels(2, 2, {kRed, kGreen, kBlue, 0xFFFFFFFF});
}

TEST(GraphicsContextTest, ABitmapStartsClearWithItsOriginAtTheBottomLeft)
{
    auto context = GraphicsContext::makeBitmap(4, 4);
    ASSERT_TRUE(context);
    context->setFillColor(*Color::rgb(1, 0, 0));
    context->fillRect({0, 0, 1, 1});
    const auto image = context->makeImage();
    EXPECT_TRUE(pixelNear(*image, 0, 3, kRed));     // the bottom row in memory order is the last
    EXPECT_TRUE(pixelNear(*image, 0, 0, kClear));
    EXPECT_TRUE(pixelNear(*image, 3, 3, kClear));
}

TEST(GraphicsContextTest, ImagesComeOutUprightInBothOrientations)
{
    auto context = GraphicsContext::makeBitmap(2, 2);
    context->drawImage(*quadrants(), {0, 0, 2, 2});
    const auto upright = context->makeImage();
    EXPECT_TRUE(pixelNear(*upright, 0, 0, kRed));
    EXPECT_TRUE(pixelNear(*upright, 1, 1, 0xFFFFFFFF));

    // A view's space runs downwards: the drawing that keeps the top row at the smallest y.
    auto flipped = GraphicsContext::makeBitmap(2, 2);
    // Together these two calls map y to 2 − y, so y = 0 is the top edge; scaling first would move
    // the drawing off the canvas.
    flipped->translate(0, 2);
    flipped->scale(1, -1);
    flipped->drawImageInRect(*quadrants(), {0, 0, 2, 2});
    const auto image = flipped->makeImage();
    EXPECT_TRUE(pixelNear(*image, 0, 0, kRed));
    EXPECT_TRUE(pixelNear(*image, 0, 1, kBlue));
}

TEST(GraphicsContextTest, AnImageDrawnAgainAndAgainComesOutAsAtFirstForEachSizeAndOrientation)
{
    // A drawing keeps the turned and resampled pixels with the image: each size and each
    // orientation still gets its own, however the drawings alternate.
    const auto image = quadrants();
    struct Kind {
        int side;
        bool flipped;
    };
    // The first and third kinds have the same size and differ only in orientation; the last is the
    // image's own size.
    const Kind kinds[] = {{4, false}, {6, false}, {4, true}, {2, true}};
    const auto draw = [&](const Kind& kind) {
        auto context = GraphicsContext::makeBitmap(kind.side, kind.side);
        if (kind.flipped) {
            context->translate(0, kind.side);
            context->scale(1, -1);
        }
        context->drawImageInRect(*image, {0, 0, double(kind.side), double(kind.side)});
        return context->makeImage();
    };
    std::vector<platform::Ref<Image>> first;
    for (const Kind& kind : kinds) first.push_back(draw(kind));
    // Each drawn twice in a row (so kept), then all in turn, then back to front.
    const std::size_t order[] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 1, 2, 3, 2, 1, 0, 0, 2, 2, 1};
    for (std::size_t step = 0; step < std::size(order); ++step) {
        const std::size_t i = order[step];
        const auto again = draw(kinds[i]);
        for (int y = 0; y < kinds[i].side; ++y)
            for (int x = 0; x < kinds[i].side; ++x)
                ASSERT_EQ(again->pixelAt(x, y), first[i]->pixelAt(x, y)) << "kind " << i << ", step " << step << ", at " << x << "," << y;
    }
    // Unturned at its own size the image comes out as it is, top row on top.
    EXPECT_TRUE(pixelNear(*first[3], 0, 0, kRed));
    EXPECT_TRUE(pixelNear(*first[3], 0, 1, kBlue));
}

TEST(GraphicsContextTest, AResizableImageKeepsItsCapsWhenDrawnLarger)
{
    // 3 × 3: a red frame around a green middle, caps of one pixel.
    std::vector<std::uint32_t> pixels(9, kRed);
    pixels[4] = kGreen;
    // The caps stay one pixel wide, so at 9 × 6 the green middle stretches to (9 − 2) × (6 − 2) =
    // 7 × 4.
    const auto image = Image::fromPixels(3, 3, pixels)->resizableImageWithCapInsets({1, 1, 1, 1});
    auto context = GraphicsContext::makeBitmap(9, 6);
    context->translate(0, 6);
    context->scale(1, -1);
    context->drawImageInRect(*image, {0, 0, 9, 6});
    const auto drawn = context->makeImage();
    for (int x = 0; x < 9; ++x) {
        EXPECT_TRUE(pixelNear(*drawn, x, 0, kRed));
        EXPECT_TRUE(pixelNear(*drawn, x, 5, kRed));
    }
    for (int y = 1; y < 5; ++y) {
        EXPECT_TRUE(pixelNear(*drawn, 0, y, kRed));
        EXPECT_TRUE(pixelNear(*drawn, 8, y, kRed));
        for (int x = 1; x < 8; ++x) EXPECT_TRUE(pixelNear(*drawn, x, y, kGreen));
    }
}

TEST(GraphicsContextTest, ClipsToPathsAndMasks)
{
    auto context = GraphicsContext::makeBitmap(8, 8);
    // The clip must come before the fill, which covers the full canvas and is cut to x below 4.
    context->clipToPath(platform::Path::rect({0, 0, 4, 8}));   // the left half
    context->setFillColor(*Color::rgb(0, 0, 1));
    context->fillRect({0, 0, 8, 8});
    auto image = context->makeImage();
    EXPECT_TRUE(pixelNear(*image, 1, 4, kBlue));
    EXPECT_TRUE(pixelNear(*image, 6, 4, kClear));

    // An image mask paints where its samples are 0: here its top half.
    std::vector<std::uint8_t> samples(8 * 8, 255);
    // 32 samples are four rows of eight, and the first rows are the image's top.
    for (int index = 0; index < 32; ++index) samples[index] = 0;
    const auto mask = Image::maskFromSamples(8, 8, 8, samples.data());
    // A new context is needed because the left-half clip still holds in the first one.
    auto masked = GraphicsContext::makeBitmap(8, 8);
    masked->clipToMask({0, 0, 8, 8}, *mask);
    masked->setFillColor(*Color::rgb(0, 1, 0));
    masked->fillRect({0, 0, 8, 8});
    image = masked->makeImage();
    EXPECT_TRUE(pixelNear(*image, 4, 1, kGreen));
    EXPECT_TRUE(pixelNear(*image, 4, 6, kClear));
}

TEST(GraphicsContextTest, DestinationInKeepsOnlyTheNewCoverage)
{
    auto context = GraphicsContext::makeBitmap(4, 4);
    context->setFillColor(*Color::rgb(1, 0, 0));
    context->fillRect({0, 0, 4, 4});
    // Set after the red fill: this mode multiplies what is there by the new alpha, so filling an
    // empty canvas with it would leave nothing.
    context->setBlendMode(platform::BlendMode::destinationIn);
    // Two pixels stretched over four columns: opaque on the left, clear on the right. Their black
    // does not show, as only alpha counts.
    context->drawImage(*Image::fromPixels(2, 1, {0xFF000000, 0x00000000}), {0, 0, 4, 4});
    const auto image = context->makeImage();
    EXPECT_TRUE(pixelNear(*image, 0, 2, kRed));
    EXPECT_TRUE(pixelNear(*image, 3, 2, kClear));
}

TEST(GraphicsContextTest, AnAlphaOnlyBitmapKeepsCoverage)
{
    auto context = GraphicsContext::makeBitmap(2, 1, GraphicsContext::Format::alphaOnly);
    ASSERT_TRUE(context);
    context->drawImage(*Image::fromPixels(2, 1, {0xFF123456, 0x40123456}), {0, 0, 2, 1});
    // One byte per pixel holds the alpha; the colour 123456 is dropped and reads back as black.
    EXPECT_EQ(context->rowBytes(0), (std::vector<std::uint8_t>{0xFF, 0x40}));
    const auto image = context->makeImage();
    EXPECT_TRUE(image->isAlphaOnly());
    EXPECT_EQ(image->pixelAt(1, 0), 0x40000000u);
}

TEST(GraphicsContextTest, ImpossibleSizesGiveNoContext)
{
    // Made before the calls so that it catches their lines, and only those of this thread.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(GraphicsContext::makeBitmap(0, 10));
    EXPECT_FALSE(GraphicsContext::makeBitmap(0.9, 10));
    EXPECT_EQ(log.lines().size(), 0u);   // an empty canvas is no fault
    EXPECT_FALSE(GraphicsContext::makeBitmap(std::numeric_limits<double>::infinity(), 10));
    EXPECT_FALSE(GraphicsContext::makeBitmap(10, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(GraphicsContext::makeBitmap(16385, 1));
    // One line each for the infinite, the NaN and the 16385-wide request; a width of 16384 is
    // still accepted.
    EXPECT_EQ(log.count("cannot make a canvas"), 3u);
    EXPECT_TRUE(GraphicsContext::makeBitmap(16384, 1));
}

TEST(GraphicsContextTest, AShadowFallsInTheStartingOrientation)
{
    auto context = GraphicsContext::makeBitmap(6, 6);
    context->setShadow({2, 2}, 0, Color::rgb(0, 0, 1).get());
    context->setFillColor(*Color::rgb(1, 0, 0));
    context->fillRect({0, 0, 2, 2});   // bottom-left square; its shadow lies 2 up and 2 right
    const auto image = context->makeImage();
    EXPECT_TRUE(pixelNear(*image, 0, 5, kRed));
    // The shadow covers 2 to 4 in x and y. Row 2 from the top spans y 3 to 4, so pixel (3, 2) lies
    // in it, while (5, 0) misses both squares.
    EXPECT_TRUE(pixelNear(*image, 3, 2, kBlue));
    EXPECT_TRUE(pixelNear(*image, 5, 0, kClear));
}

}  // namespace
