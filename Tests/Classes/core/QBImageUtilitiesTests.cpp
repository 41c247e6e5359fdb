/*
 * Runs the image helpers on small bitmaps whose colours are worked out by a function of x and y,
 * then compares the result with a second function or with single probed pixels. Source pixels come
 * from painted or Image::filled, and expectPixels walks the whole result. Sizes are asserted
 * before most of these walks, because a walk follows the result's own size and not the expected
 * one. Many tests also pin down the refusals, where a null image, an empty size or an impossible
 * canvas gives no image.
 */
#include "Classes/core/QBImageUtilities.h"

#include "Support/PixelProbe.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using platform::Image;
using platform::Ref;
using qbtest::pixelNear;

// Colours are packed as alpha, red, green, blue from the top byte down, so 0xFFFF0000 is opaque
// red. kClear has zero alpha as well as zero colour.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kClear = 0;

// An image whose pixel (x, y) (rows from the top) has the colour `paint` gives.
Ref<Image> painted(int width, int height, const std::function<std::uint32_t(int, int)>& paint, double scale = 1.0)
{
    std::vector<std::uint32_t> pixels;
    // Rows form the outer loop, so the vector is filled row by row from the top, the layout pixel
    // (x, y) is looked up in. Swapping the loops would transpose each picture that is not uniform.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(paint(x, y));
    return Image::fromPixels(width, height, pixels, scale);
}

// Checks every pixel of `image` against `expected`.
void expectPixels(const Image& image, const std::function<std::uint32_t(int, int)>& expected)
{
    // The bounds are pixels, not points, so an image at scale 2.0 is walked in full. ASSERT_TRUE
    // leaves only this helper at the first mismatch; the calling test is marked failed but carries
    // on.
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) ASSERT_TRUE(pixelNear(image, x, y, expected(x, y), 0));
}

TEST(QBImageUtilitiesTest, AspectFillCropsTheOverhangCentred)
{
    // Red and blue bands at the ends, green in the middle half: only green is left.
    const auto wide = painted(200, 100, [](int x, int) { return x < 50 ? kRed : x < 150 ? kGreen : kBlue; });
    // Filling 50 × 50 from 200 × 100 scales by 0.5 to 100 × 50 and cuts 25 columns from each side.
    // Those are source columns 0–49 and 150–199, exactly the red and blue bands.
    const auto filled = QBImageUtilities::copySizedToFitVersionOfImageForSize(wide.get(), {50, 50});
    ASSERT_TRUE(filled);
    ASSERT_EQ(filled->pixelWidth(), 50);
    ASSERT_EQ(filled->pixelHeight(), 50);
    expectPixels(*filled, [](int, int) { return kGreen; });
    // The same proportions turned upright, so the overhang is now cut from the top and bottom
    // rows.
    const auto tall = painted(100, 200, [](int, int y) { return y < 50 ? kRed : y < 150 ? kGreen : kBlue; });
    expectPixels(*QBImageUtilities::copySizedToFitVersionOfImageForSize(tall.get(), {50, 50}), [](int, int) { return kGreen; });
    EXPECT_FALSE(QBImageUtilities::copySizedToFitVersionOfImageForSize(nullptr, {50, 50}));
}

TEST(QBImageUtilitiesTest, TheThumbnailFillsTheWholeSizeAtTheImagesScale)
{
    // At scale 1.0 a point is one pixel, so 60 × 60 points give 60 × 60 pixels although the source
    // is three times as wide as it is high.
    const auto one = Image::filled(300, 100, 0xFF445566, 1.0);
    const auto sized = QBImageUtilities::sizedToFitVersionOfImageForSize(one.get(), {60, 60});
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->pixelWidth(), 60);
    EXPECT_EQ(sized->pixelHeight(), 60);
    // The same picture at scale 2.0: the requested size is in points, so 60 points become 120
    // pixels and the result keeps the scale. Pixel (60, 60) then lies in the middle of the
    // thumbnail.
    const auto two = Image::filled(300, 100, 0xFF445566, 2.0);
    const auto sharp = QBImageUtilities::sizedToFitVersionOfImageForSize(two.get(), {60, 60});
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->pixelWidth(), 120);
    EXPECT_EQ(sharp->scale(), 2.0);
    EXPECT_TRUE(pixelNear(*sharp, 60, 60, 0xFF445566));
    // No image, a default-made image and a size with one zero side are each answered with an empty
    // reference.
    EXPECT_FALSE(QBImageUtilities::sizedToFitVersionOfImageForSize(nullptr, {10, 10}));
    EXPECT_FALSE(QBImageUtilities::sizedToFitVersionOfImageForSize(platform::make<Image>().get(), {10, 10}));
    EXPECT_FALSE(QBImageUtilities::sizedToFitVersionOfImageForSize(two.get(), {10, 0}));
}

TEST(QBImageUtilitiesTest, NineSliceKeepsCornersAndStretchesEdgesAndMiddle)
{
    // 9 × 9: caps of 4 pixels around a one-pixel middle column and row.
    const auto regions = [](int x, int y, int width, int height, int cap) {
        // The middle runs from cap up to but not including width - cap. With width 9 and cap 4
        // that is column 4 alone; with width 30 it is columns 4 to 25.
        const bool middleX = x >= cap && x < width - cap, middleY = y >= cap && y < height - cap;
        if (middleX && middleY) return kWhite;
        if (middleX) return kGreen;   // top and bottom edges
        if (middleY) return kBlue;    // left and right edges
        return kRed;                  // corners
    };
    // One function describes both the source and the expected result. Only width and height
    // change, so the caps must stay 4 pixels at the new size.
    const auto source = painted(9, 9, [&](int x, int y) { return regions(x, y, 9, 9, 4); });
    const auto stretched = QBImageUtilities::copyCGImageStretchedTo(source.get(), {30, 20});
    ASSERT_TRUE(stretched);
    ASSERT_EQ(stretched->pixelWidth(), 30);
    ASSERT_EQ(stretched->pixelHeight(), 20);
    // The comparison is exact, so a border pixel blended with its neighbour while stretching would
    // fail here.
    expectPixels(*stretched, [&](int x, int y) { return regions(x, y, 30, 20, 4); });   // middle 22 wide, 12 high
}

TEST(QBImageUtilitiesTest, NineSliceOfAnAxisThatShrinksTakesBothEnds)
{
    // 10 × 10, each column its own shade; to 6 × 30 the width is x 0–2 and x 7–9 of the source.
    const auto source = painted(10, 10, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 20) << 16; });
    const platform::LogCapture log;
    const auto stretched = QBImageUtilities::copyCGImageStretchedTo(source.get(), {6, 30});
    ASSERT_TRUE(stretched);
    // The two ends of 3 columns use up the width of 6, which leaves the middle column with no
    // width. Its top, centre and bottom pieces account for the three warnings.
    EXPECT_EQ(log.count("Warning, originalportion rect or destinationPortionRect is 0 in size!"), 3u);
    // Source column expected at each of the six result columns; the jump from 2 to 7 is where
    // columns 3 to 6 are dropped.
    const int columns[] = {0, 1, 2, 7, 8, 9};
    // One row is enough because a source column has the same shade from top to bottom; row 15 lies
    // halfway down the stretched height.
    for (int x = 0; x < 6; ++x) EXPECT_TRUE(pixelNear(*stretched, x, 15, 0xFF000000u | static_cast<std::uint32_t>(columns[x] * 20) << 16, 0));

    EXPECT_FALSE(QBImageUtilities::copyCGImageStretchedTo(nullptr, {6, 30}));
    EXPECT_FALSE(QBImageUtilities::copyCGImageStretchedTo(source.get(), {6, 0}));
    EXPECT_FALSE(QBImageUtilities::copyCGImageStretchedTo(platform::make<Image>().get(), {6, 6}));
    // Both counts cover the whole capture, which was opened before the successful stretch, so that
    // stretch must not have logged either line.
    EXPECT_EQ(log.count("dest size is negative or null"), 2u);
    EXPECT_EQ(log.count("image width*height is negative or null"), 1u);
}

TEST(QBImageUtilitiesTest, TransposesCropsAndMirrors)
{
    // Each pixel carries its own position, x in the red byte and y in the green, so a result pixel
    // tells which source pixel it came from.
    const auto source = painted(3, 2, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8; });
    const auto turned = QBImageUtilities::copyRotatedCGImage(source.get());
    ASSERT_EQ(turned->pixelWidth(), 2);
    ASSERT_EQ(turned->pixelHeight(), 3);
    // Result pixel (c, r) comes from source pixel (2 - r, 1 - c). The top-left result pixel is
    // source (2, 1), the bottom-right corner, and result (1, 2) is source (0, 0). This is a
    // reflection across a diagonal; a quarter turn would reverse only one of the two axes.
    expectPixels(*turned, [](int c, int r) { return 0xFF000000u | static_cast<std::uint32_t>(3 - 1 - r) << 16 | static_cast<std::uint32_t>(2 - 1 - c) << 8; });

    // The crop rectangle counts from the bottom-left corner.
    const auto quadrants = painted(4, 4, [](int x, int y) { return y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite); });
    // Rows of the painted image count from the top, so the crop at the origin picks the lower-left
    // quadrant, blue, and the one at (2, 2) the upper-right, green.
    expectPixels(*QBImageUtilities::copyCGImageFromCGImageFromRect(quadrants.get(), {0, 0, 2, 2}), [](int, int) { return kBlue; });
    expectPixels(*QBImageUtilities::copyCGImageFromCGImageFromRect(quadrants.get(), {2, 2, 2, 2}), [](int, int) { return kGreen; });
    // A width of 0.9 does not hold one whole pixel, so there is nothing to crop.
    EXPECT_FALSE(QBImageUtilities::copyCGImageFromCGImageFromRect(quadrants.get(), {0, 0, 0.9, 2}));

    const auto doubled = QBImageUtilities::copyCGImageByFlippingAndAddingVertically(quadrants.get());
    ASSERT_EQ(doubled->pixelHeight(), 8);
    // Rows 3 and 4 both show source row 3, so the halves meet without a jump, and the last row, 7,
    // shows source row 0 again.
    expectPixels(*doubled, [](int x, int y) {
        const int row = y < 4 ? y : 7 - y;   // the lower half mirrors the upper
        return row < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
    });
}

TEST(QBImageUtilitiesTest, AMaskFromAnImageLetsThroughWhereItWasOpaque)
{
    // The left half is opaque black and the right half fully transparent. The mask must take its
    // shape from this alpha.
    const auto halves = painted(8, 4, [](int x, int) { return x < 4 ? 0xFF000000u : kClear; });
    const auto mask = QBImageUtilities::createMaskFromImage(halves.get());
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->isMask());
    const auto red = Image::filled(8, 4, kRed);
    const auto masked = QBImageUtilities::copyCGImageApplyingMask(red.get(), mask.get());
    expectPixels(*masked, [](int x, int) { return x < 4 ? kRed : kClear; });
    // Without a mask the input itself is handed back, not an empty reference.
    EXPECT_EQ(QBImageUtilities::copyCGImageApplyingMask(red.get(), nullptr), red);

    // The mask keeps the scale of the image it is made from, which the masked result below then
    // carries too.
    const auto sharpMask = QBImageUtilities::maskFromImage(halves->withScale(2.0).get());
    EXPECT_EQ(sharpMask->scale(), 2.0);
    // The result takes its width from the mask, 8 pixels, and not from the 16-pixel image. The
    // temporary image lives until the end of the full expression, so the raw pointer from get() is
    // valid during the call.
    const auto vinyl = QBImageUtilities::qbApplyMaskFromImgToImg(sharpMask.get(), Image::filled(16, 16, kBlue, 2.0).get());
    ASSERT_TRUE(vinyl);
    EXPECT_EQ(vinyl->pixelWidth(), 8);
    EXPECT_EQ(vinyl->scale(), 2.0);
    // Column 1 falls in the opaque half of the mask and column 6 in the transparent half.
    EXPECT_TRUE(pixelNear(*vinyl, 1, 1, kBlue));
    EXPECT_TRUE(pixelNear(*vinyl, 6, 1, kClear));
}

TEST(QBImageUtilitiesTest, AnOverlayKeepsItsOwnShapeInTheMiddle)
{
    const auto image = Image::filled(40, 40, kWhite);
    const auto overlay = Image::filled(20, 10, kRed);
    const auto combined = QBImageUtilities::copyCGImageWithOverlay(image.get(), overlay.get());
    // The 20 × 10 overlay leaves 20 columns and 30 rows free, split evenly: it covers columns
    // 10–29 and rows 15–24, and is not stretched to the square below it.
    expectPixels(*combined, [](int x, int y) { return x >= 10 && x < 30 && y >= 15 && y < 25 ? kRed : kWhite; });
    EXPECT_EQ(QBImageUtilities::copyCGImageWithOverlay(image.get(), nullptr), image);

    // The overlay comes first here, the image second, the reverse of copyCGImageWithOverlay. The 4
    // × 4 rectangle at the origin covers the bottom rows 36–39 counted from the top.
    const auto placed = QBImageUtilities::copyCGImageOverlayingImageToImageOverlayRect(overlay.get(), image.get(), {0, 0, 4, 4});
    EXPECT_TRUE(pixelNear(*placed, 1, 38, kRed));   // from the bottom-left
    EXPECT_TRUE(pixelNear(*placed, 1, 1, kWhite));
    // A missing overlay gives nothing here, whereas copyCGImageWithOverlay hands back the image
    // unchanged.
    EXPECT_FALSE(QBImageUtilities::copyCGImageOverlayingImageToImageOverlayRect(nullptr, image.get(), {}));

    // Both images have scale 2.0, so the overlay keeps its 20 pixels and is centred in 80, at
    // 30–49 on both axes.
    const auto square = QBImageUtilities::qbOverlayImgOnto(Image::filled(20, 20, kRed, 2.0).get(), Image::filled(80, 80, kWhite, 2.0).get());
    ASSERT_EQ(square->pixelWidth(), 80);
    EXPECT_EQ(square->scale(), 2.0);
    expectPixels(*square, [](int x, int y) { return x >= 30 && x < 50 && y >= 30 && y < 50 ? kRed : kWhite; });
}

TEST(QBImageUtilitiesTest, RoundImagesAndGreyDiscs)
{
    // The diameter is cut to whole points before scaling: 40.6 becomes 40, then 80 pixels. Scaling
    // first would give 81.2.
    const auto round = QBImageUtilities::circleVersionOfImageWithDiameter(Image::filled(60, 30, kGreen, 2.0).get(), 40.6f);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->pixelWidth(), 80);
    EXPECT_EQ(round->pixelHeight(), 80);
    EXPECT_EQ(round->scale(), 2.0);
    // The centre is covered, while (2, 2) lies about 54 pixels from it, outside the radius of 40.
    EXPECT_TRUE(pixelNear(*round, 40, 40, kGreen));
    EXPECT_TRUE(pixelNear(*round, 2, 2, kClear));

    const auto disc = QBImageUtilities::grayCircleWithDiameterForScale(10.0f, 2.0f);
    ASSERT_EQ(disc->pixelWidth(), 20);
    EXPECT_EQ(disc->scale(), 2.0);
    // The disc is translucent, alpha 0x70, and is compared with a small tolerance where opaque
    // colours elsewhere are compared exactly.
    EXPECT_TRUE(pixelNear(*disc, 10, 10, 0x70ADADAD, 2));
    EXPECT_TRUE(pixelNear(*disc, 0, 0, kClear));

    // The top-right square, greyed in the middle, kept only where the alpha image covers.
    const auto image = painted(6, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
    const auto coverage = painted(4, 4, [](int, int y) { return y < 2 ? 0xFF000000u : kClear; });
    // With a factor of 0 no grey is left to see, and the expected colours are pure blue above and
    // clear below.
    const auto label = QBImageUtilities::copyCGImageByAppyingAlphaFromImageToImageOverlayingGrayCircleOfDiameterFactor(coverage.get(), image.get(), 0.0f);
    ASSERT_EQ(label->pixelWidth(), 4);
    expectPixels(*label, [](int, int y) { return y < 2 ? kBlue : kClear; });
    EXPECT_FALSE(QBImageUtilities::copyCGImageByAppyingAlphaFromImageToImageOverlayingGrayCircleOfDiameterFactor(nullptr, image.get(), 0.5f));
}

TEST(QBImageUtilitiesTest, ResizingKeepsWholeScalesAndHandsBackWhatNeedsNoChange)
{
    const auto image = Image::filled(30, 30, kRed, 2.0);
    // Points are again cut before scaling: 10.7 becomes 10 and then 20 pixels, where scaling first
    // would give 21.
    const auto resized = QBImageUtilities::qbResizeImgToSize(image.get(), {10.7, 5});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->pixelWidth(), 20);
    EXPECT_EQ(resized->pixelHeight(), 10);
    EXPECT_EQ(resized->scale(), 2.0);
    EXPECT_FALSE(QBImageUtilities::qbResizeImgToSize(image.get(), {0, 5}));
    // A factor of 1 returns the very image passed in, so a caller may be sharing it rather than
    // holding a copy.
    EXPECT_EQ(QBImageUtilities::qbResizeImgWithFactor(image.get(), 1.0f), image);
    EXPECT_EQ(QBImageUtilities::qbResizeImgWithFactor(image.get(), 2.0f)->pixelWidth(), 60);
    EXPECT_EQ(QBImageUtilities::copyCGImageResizedWithFactor(image.get(), 1.0f), image);   // one more reference
    EXPECT_EQ(QBImageUtilities::copyCGImageResizedWithFactor(image.get(), 0.5f)->pixelWidth(), 15);
    EXPECT_FALSE(QBImageUtilities::copyCGImageResizedWithFactor(nullptr, 2.0f));

    // Source rows red, blue become red, blue, blue, red: the picture followed by its mirror image,
    // at the same scale.
    const auto waveform = QBImageUtilities::getDuplicatedWaveformVersionForUpImg(painted(4, 2, [](int, int y) { return y == 0 ? kRed : kBlue; }, 2.0).get());
    ASSERT_EQ(waveform->pixelHeight(), 4);
    EXPECT_EQ(waveform->scale(), 2.0);
    expectPixels(*waveform, [](int, int y) { return y == 0 || y == 3 ? kRed : kBlue; });
}

TEST(QBImageUtilitiesTest, ACanvasTooLargeOrNotFiniteGivesNothingWithOneLine)
{
    // The sizes below count all captured lines, not just matching ones, so the capture is limited
    // to the calling thread.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Each refusal adds exactly one line, which is why the running count goes 1, 2, 3. Infinity, a
    // width of 20000 and a diameter that is not a number are each refused without a canvas.
    EXPECT_FALSE(QBImageUtilities::newCGBitmapContextOfSize({std::numeric_limits<double>::infinity(), 10}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(QBImageUtilities::copyCGImageResizedTo(Image::filled(2, 2, kRed).get(), {20000, 1}));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_FALSE(QBImageUtilities::createGrayCircleWithDiameter(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(log.lines().size(), 3u);
    // A usable size is cut to whole pixels, not rounded: 10.9 × 3.2 gives 10 × 3.
    const auto context = QBImageUtilities::newCGBitmapContextOfSize({10.9, 3.2});
    ASSERT_TRUE(context);
    EXPECT_EQ(context->pixelWidth(), 10);
    EXPECT_EQ(context->pixelHeight(), 3);
}

}  // namespace
