/*
 * Checks scaling an image to a size in points and two ways of cropping it, by the size, scale and
 * pixels of each result. Scaling reads the screen scale from the current DeviceProfile, which is
 * shared state, so the fixture copies the profile before each test and puts it back afterwards.
 */
#include "Pellucor/look/QBTImageExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class QBTImageExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { _saved = DeviceProfile::current(); }
    void TearDown() override { DeviceProfile::setCurrent(_saved); }

    void useScreenScale(double scale)
    {
        DeviceProfile profile = _saved;
        profile.screenScale = scale;
        DeviceProfile::setCurrent(profile);
    }

private:
    DeviceProfile _saved;
};

TEST_F(QBTImageExtensionsTest, ScalesToWholePointsAtTheScreensScale)
{
    useScreenScale(2.0);
    // The width 63.2 is rounded up to 64 points, which at scale 2 makes 64 × 2 = 128 pixels.
    const auto scaled = imageScaledToSize(*Image::filled(300, 200, 0xFF112233), {63.2, 64});
    EXPECT_EQ(scaled->size(), (Size{64, 64}));
    EXPECT_EQ(scaled->pixelWidth(), 128);
    EXPECT_EQ(scaled->scale(), 2.0);
    useScreenScale(1.0);
    EXPECT_EQ(imageScaledToSize(*Image::filled(300, 200, 0xFF112233), {64, 64})->pixelWidth(), 64);
    // A zero size gives an empty image, not a null one: the result is dereferenced here.
    EXPECT_TRUE(imageScaledToSize(*Image::filled(3, 3, 0), {0, 0})->isEmpty());
}

TEST_F(QBTImageExtensionsTest, CropsTheMiddleAtScaleOne)
{
    const auto cropped = imageCroppedToSize(*Image::filled(340, 191, 0xFF000000, 2.0), {256, 256});
    EXPECT_EQ(cropped->pixelWidth(), 256);
    EXPECT_EQ(cropped->pixelHeight(), 191);  // only what lies on the picture
    EXPECT_EQ(cropped->scale(), 1.0);
}

struct SquareCase {
    int width;
    int height;
};

class QBTImageSquareTest : public ::testing::TestWithParam<SquareCase> {};

TEST_P(QBTImageSquareTest, AlwaysGivesTheWholeSquare)
{
    const auto square = imageCroppedToSquare(*Image::filled(GetParam().width, GetParam().height, 0xFF336699), 256);
    EXPECT_EQ(square->pixelWidth(), 256);
    EXPECT_EQ(square->pixelHeight(), 256);
    EXPECT_EQ(square->pixelAt(0, 0), 0xFF336699u);
    EXPECT_EQ(square->pixelAt(255, 255), 0xFF336699u);
}

// Wide, tall, exact and too small sources: 32 × 32 has to be enlarged, and 100 × 400 is short in
// width alone.
INSTANTIATE_TEST_SUITE_P(Table, QBTImageSquareTest,
                         ::testing::Values(SquareCase{340, 191}, SquareCase{267, 200}, SquareCase{1920, 1080}, SquareCase{32, 32},
                                           SquareCase{256, 256}, SquareCase{100, 400}));

}  // namespace
