/*
 * Checks the image helpers that tint, scale and crop, by reading single pixels and sizes of their
 * results. The helpers work with the screen scale in the process-wide device profile, so each test
 * sets a scale first and the fixture puts the saved profile back.
 */
#include "Pellucor/look/QBTImageExtensions.h"
#include "Pellucor/look/VQTImageExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

class VQTImageExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { _saved = DeviceProfile::current(); }
    void TearDown() override { DeviceProfile::setCurrent(_saved); }

    void useScreenScale(double scale)
    {
        DeviceProfile profile = _saved;
        profile.screenScale = scale;
        DeviceProfile::setCurrent(profile);
    }

    /// A black mark on a transparent ground: the left half opaque, the right half clear, one
    /// half-covered column between.
    static Ref<Image> halfMark(int side)
    {
        // For a side of 20, columns 0 to 9 are opaque, column 10 is half covered and 11 to 19 are
        // clear; the pixels are 0xAARRGGBB.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side * side), 0x00000000u);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side / 2; ++x) pixels[static_cast<std::size_t>(y * side + x)] = 0xFF000000u;
            pixels[static_cast<std::size_t>(y * side + side / 2)] = 0x80000000u;
        }
        return Image::fromPixels(side, side, pixels);
    }

private:
    DeviceProfile _saved;
};

TEST_F(VQTImageExtensionsTest, TintsTheOpaquePartsAndKeepsTheTransparency)
{
    useScreenScale(1.0);
    const auto tinted = tintedImageWithColor(*halfMark(20), *Color::rgb(30 / 255.0, 215 / 255.0, 96 / 255.0));
    EXPECT_EQ(tinted->pixelAt(2, 5), 0xFF1ED760u);
    EXPECT_EQ(tinted->pixelAt(17, 5), 0x00000000u);
    // Half coverage stays half, in the tint's colour.
    const std::uint32_t edge = tinted->pixelAt(10, 5);
    EXPECT_NEAR(static_cast<int>(edge >> 24), 0x80, 1);
    // The colour is not multiplied by the alpha: the green stays near 215 at half coverage, not
    // near 108.
    EXPECT_NEAR(static_cast<int>((edge >> 8) & 0xFF), 215, 3);
}

TEST_F(VQTImageExtensionsTest, ATranslucentTintLetsTheMarkShowThrough)
{
    useScreenScale(1.0);
    const auto tinted = tintedImageWithColor(*halfMark(8), *Color::rgb(1.0, 1.0, 1.0, 0.5));
    const std::uint32_t mixed = tinted->pixelAt(1, 1);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 2);  // half white over black
    EXPECT_EQ(tinted->pixelAt(7, 1), 0x00000000u);
}

TEST_F(VQTImageExtensionsTest, TintedImagesHaveTheScreensScaleAndTheSameSizeInPoints)
{
    useScreenScale(2.0);
    const auto tinted = tintedImageWithColor(*halfMark(20), *Color::whiteColor());
    // At scale 2 the 20 points become 40 pixels, so pixel 3 falls in source column 1, which is
    // opaque, and pixel 36 in column 18, which is clear.
    EXPECT_EQ(tinted->pixelWidth(), 40);
    EXPECT_EQ(tinted->pixelHeight(), 40);
    EXPECT_EQ(tinted->size(), (Size{20, 20}));
    // The receiver is stretched over the whole bitmap.
    EXPECT_EQ(tinted->pixelAt(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(tinted->pixelAt(36, 3), 0x00000000u);
    EXPECT_TRUE(tintedImageWithColor(Image(), *Color::whiteColor())->isEmpty());
}

TEST_F(VQTImageExtensionsTest, ScalingGrowsToWholePointsAndCroppingCutsTheMiddle)
{
    useScreenScale(1.0);
    EXPECT_EQ(imageScaledToSize(*Image::filled(30, 30, 0xFF000000), {10.4, 10.4})->size(), (Size{11, 11}));
    std::vector<std::uint32_t> pixels(100 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) pixels[static_cast<std::size_t>(y * 100 + x)] = 0xFF000000u | (x << 8) | y;
    // Each pixel stores its x in green and its y in blue, so the first pixel tells where the cut
    // began: (100 - 50) / 2 = 25 and (80 - 50) / 2 = 15.
    const auto cropped = imageCroppedToSize(*Image::fromPixels(100, 80, pixels), {50, 50});
    EXPECT_EQ(cropped->size(), (Size{50, 50}));
    EXPECT_EQ(cropped->pixelAt(0, 0), 0xFF000000u | (25 << 8) | 15);
}

}  // namespace
