#pragma once
#include "Platform/UI/Image.h"
#include "Platform/UI/Rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qbtest {

/// Whether two colours (0xAARRGGBB) differ by at most `tolerance` in every channel.
bool colorsNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2);
/// "0xAARRGGBB", for messages.
std::string hexColor(std::uint32_t argb);

/// Checks one pixel of `image` against `expected`, ±`tolerance` per channel.
::testing::AssertionResult pixelNear(const platform::Image& image, int x, int y, std::uint32_t expected, int tolerance = 2);

/// The bounding box (pixels, top-left origin) of the pixels that differ from `background` by
/// more than `threshold` in some channel; empty when none does.
platform::Rect inkBounds(const platform::Image& image, std::uint32_t background = 0, int threshold = 40);

}  // namespace qbtest
