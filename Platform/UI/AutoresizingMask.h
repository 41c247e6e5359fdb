#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

/// Which of a view's margins and sizes stretch when its superview's size changes. Bits, as a
/// view's `autoresizingMask`; none keeps the frame as it is.
namespace AutoresizingMask {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t flexibleLeftMargin = 1u << 0;
inline constexpr std::uint32_t flexibleWidth = 1u << 1;
inline constexpr std::uint32_t flexibleRightMargin = 1u << 2;
inline constexpr std::uint32_t flexibleTopMargin = 1u << 3;
inline constexpr std::uint32_t flexibleHeight = 1u << 4;
inline constexpr std::uint32_t flexibleBottomMargin = 1u << 5;

/// The bit a name stands for ("flexibleWidth", …), or none for an unknown name.
PLATFORM_API std::optional<std::uint32_t> fromName(std::string_view name);
}  // namespace AutoresizingMask

/// `frame` of a subview whose superview went from `oldSize` to `newSize`: on each axis the
/// change is shared among the flexible parts (margins and size) in proportion to their sizes,
/// or equally when they are all zero; with no flexible part the frame keeps its place.
PLATFORM_API Rect autoresizedFrame(Rect frame, std::uint32_t mask, Size oldSize, Size newSize);

}  // namespace platform
