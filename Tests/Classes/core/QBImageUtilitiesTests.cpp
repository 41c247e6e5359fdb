#include "Classes/core/QBImageUtilities.h"

#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

namespace {

TEST(QBImageUtilitiesTest, FitsACopyAtTheImagesScale)
{
    const auto image = platform::Image::filled(300, 600, 0xFF445566, 3.0);   // 100 × 200 points
    const auto fitted = QBImageUtilities::sizedToFitVersionOfImageForSize(image.get(), {80, 80});
    ASSERT_TRUE(fitted);
    EXPECT_NE(fitted.get(), image.get());
    EXPECT_EQ(fitted->size(), (platform::Size{40, 80}));
    EXPECT_EQ(fitted->scale(), 3.0);
    EXPECT_EQ(fitted->pixelHeight(), 240);
    EXPECT_EQ(image->pixelHeight(), 600);   // the original stays as it was
}

TEST(QBImageUtilitiesTest, NothingToFitGivesNull)
{
    const auto empty = platform::make<platform::Image>();
    const auto image = platform::Image::filled(10, 10, 0xFF000000);
    EXPECT_FALSE(QBImageUtilities::sizedToFitVersionOfImageForSize(nullptr, {10, 10}));
    EXPECT_FALSE(QBImageUtilities::sizedToFitVersionOfImageForSize(empty.get(), {10, 10}));
    EXPECT_FALSE(QBImageUtilities::sizedToFitVersionOfImageForSize(image.get(), {10, 0}));
}

}  // namespace
