#pragma once

#include <cstdint>

/// The byte layouts of the program's packed arrays: floats as big-endian IEEE-754 singles,
/// RGB565 colours as one little-endian 16-bit word (red 15-11, green 10-5, blue 4-0).
/// Stateless; any thread.
class QBPackedArrayLayout {
public:
    static constexpr std::uint64_t kFloatSize = 4;
    static constexpr std::uint64_t kRGB565Size = 2;
    static constexpr std::uint64_t kRGBFloatSize = 3 * kFloatSize;

    /// Writes `value` as four big-endian bytes.
    static void encodeFloat(float value, std::uint8_t out[kFloatSize]) noexcept;
    /// Reads four big-endian bytes back into a float.
    static float decodeFloat(const std::uint8_t in[kFloatSize]) noexcept;

    /// The RGB565 word of a colour; components are clamped to [0, 1] (NaN counts as 0).
    static std::uint16_t encodeRGB565(float red, float green, float blue) noexcept;
    /// Writes the word as two little-endian bytes.
    static void storeRGB565(std::uint16_t word, std::uint8_t out[kRGB565Size]) noexcept;
    /// Reads two little-endian bytes back into a word.
    static std::uint16_t loadRGB565(const std::uint8_t in[kRGB565Size]) noexcept;
    /// Decodes a word; the low bits of each component are zero-filled.
    static void decodeRGB565(std::uint16_t word, float& red, float& green, float& blue) noexcept;
};
