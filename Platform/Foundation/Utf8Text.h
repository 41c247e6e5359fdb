#pragma once
#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Where `text` stops being well-formed UTF-8 (a stray or missing continuation byte, an
/// overlong form, a surrogate, a code point above U+10FFFF), or npos when it is all valid.
/// Any thread.
PLATFORM_API std::size_t firstInvalidUtf8Offset(std::string_view text) noexcept;

/// The length in bytes of the first character of `text` (0 for an empty text; an ill-formed
/// sequence counts as one character). Any thread.
PLATFORM_API std::size_t firstCharacterLength(std::string_view text) noexcept;

/// `text` with each ill-formed sequence replaced by U+FFFD (one per maximal ill-formed
/// subpart, as the Unicode standard recommends); valid text comes back unchanged.
PLATFORM_API std::string repairedUtf8(std::string_view text);

}  // namespace platform
