#include "Platform/Foundation/Utf8Text.h"

#include <cstdint>

namespace platform {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct Sequence {
    std::size_t length;  ///< bytes taken: the whole sequence, or its ill-formed subpart
    bool valid;
};

/// The sequence that starts at `start`, by the well-formed byte ranges of UTF-8: the second
/// byte's range depends on the lead (which rules out overlong forms, surrogates and code
/// points above U+10FFFF), every later byte is 80..BF.
Sequence sequenceAt(std::string_view text, std::size_t start) noexcept
{
    const auto lead = static_cast<std::uint8_t>(text[start]);
    if (lead < 0x80) return {1, true};
    std::size_t continuations = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) continuations = 1;
    else if (lead == 0xE0) continuations = 2, low = 0xA0;
    else if (lead == 0xED) continuations = 2, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) continuations = 2;
    else if (lead == 0xF0) continuations = 3, low = 0x90;
    else if (lead == 0xF4) continuations = 3, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) continuations = 3;
    else return {1, false};
    for (std::size_t k = 1; k <= continuations; ++k) {
        if (start + k >= text.size()) return {k, false};
        const auto next = static_cast<std::uint8_t>(text[start + k]);
        if (next < low || next > high) return {k, false};
        low = 0x80;
        high = 0xBF;
    }
    return {continuations + 1, true};
}

}  // namespace

std::size_t firstInvalidUtf8Offset(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();) {
        const Sequence sequence = sequenceAt(text, i);
        if (!sequence.valid) return i;
        i += sequence.length;
    }
    return std::string_view::npos;
}

std::string repairedUtf8(std::string_view text)
{
    std::size_t i = firstInvalidUtf8Offset(text);
    if (i == std::string_view::npos) return std::string(text);
    std::string repaired(text.substr(0, i));
    repaired.reserve(text.size() + 2);
    while (i < text.size()) {
        const Sequence sequence = sequenceAt(text, i);
        if (sequence.valid) repaired.append(text.substr(i, sequence.length));
        else repaired.append(kReplacementCharacter);
        i += sequence.length;
    }
    return repaired;
}

std::size_t firstCharacterLength(std::string_view text) noexcept { return text.empty() ? 0 : sequenceAt(text, 0).length; }

}  // namespace platform
