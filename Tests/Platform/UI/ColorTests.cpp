/*
 * Builds colours from hue, saturation and brightness, from components and from packed ARGB words,
 * then checks packed values, clamping, equality and hashing.
 */
#include "Platform/UI/Color.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;

TEST(ColorTest, HueSaturationBrightnessGiveTheirRGB)
{
    const struct {
        // Hue is a fraction of a full turn: 1.0 wraps round to the red of 0.0, and 215 degrees is
        // 215.0 / 360.0.
        double hue, saturation, brightness;
        std::uint32_t argb;
    } cases[] = {
        {0.0, 1.0, 1.0, 0xFFFF0000},       {1.0 / 3.0, 1.0, 1.0, 0xFF00FF00},  {2.0 / 3.0, 1.0, 1.0, 0xFF0000FF},
        {0.5, 0.5, 1.0, 0xFF80FFFF},       {0.0, 0.0, 0.5, 0xFF808080},        {1.0, 1.0, 1.0, 0xFFFF0000},
        {215.0 / 360.0, 0.9, 1.0, 0xFF1979FF},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Color::hsb(each.hue, each.saturation, each.brightness)->argb(), each.argb) << each.hue;
}

TEST(ColorTest, ComponentsAreKeptInRangeAndCompareByValue)
{
    const auto color = Color::rgb(2.0, -1.0, 0.5, 0.25);
    EXPECT_EQ(color->red(), 1.0);
    EXPECT_EQ(color->green(), 0.0);
    EXPECT_EQ(color->alpha(), 0.25);
    EXPECT_TRUE(Color::white(1.0)->isEqual(*Color::whiteColor()));
    EXPECT_FALSE(Color::white(1.0)->isEqual(*Color::white(1.0, 0.8)));
    EXPECT_EQ(Color::white(1.0)->hash(), Color::whiteColor()->hash());
    EXPECT_EQ(Color::fromARGB(0x80FF0000)->withAlpha(1.0)->argb(), 0xFFFF0000u);
    // Halfway from 0 to 255 is 127.5, and the expected 0x80 (128) pins down that it rounds up.
    EXPECT_EQ(Color::interpolate(*Color::blackColor(), *Color::whiteColor(), 0.5)->argb(), 0xFF808080u);
}

}  // namespace
