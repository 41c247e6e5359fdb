/*
 * Converts floats and RGB565 colours to and from their stored bytes. Shifts on integer values fix
 * the byte order, so the result does not depend on the host's. A colour passes through a 16-bit
 * word: encode then store when writing, load then decode when reading.
 */
#include "Classes/core/QBPackedArrayLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
std::uint32_t componentTo8Bits(float component) noexcept
{
    if (!(component > 0.0f)) return 0;  // also NaN
    // The clamp comes before the scaling, so infinity gives 255. The cast truncates: 0.5 gives
    // 127.
    return static_cast<std::uint32_t>(std::min(component, 1.0f) * 255.0f);
}
}  // namespace

void QBPackedArrayLayout::encodeFloat(float value, std::uint8_t out[kFloatSize]) noexcept
{
    // The bit pattern is kept exactly; 1.0 is 0x3F800000 and is stored as 3F 80 00 00.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(bits >> 24);
    out[1] = static_cast<std::uint8_t>(bits >> 16);
    out[2] = static_cast<std::uint8_t>(bits >> 8);
    out[3] = static_cast<std::uint8_t>(bits);
}

float QBPackedArrayLayout::decodeFloat(const std::uint8_t in[kFloatSize]) noexcept
{
    const std::uint32_t bits = (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
                               (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
    return std::bit_cast<float>(bits);
}

std::uint16_t QBPackedArrayLayout::encodeRGB565(float red, float green, float blue) noexcept
{
    const std::uint32_t r8 = componentTo8Bits(red);
    const std::uint32_t g8 = componentTo8Bits(green);
    const std::uint32_t b8 = componentTo8Bits(blue);
    // Red and blue keep their top 5 bits, green its top 6. Components (1, 0.5, 0) become 255, 127
    // and 0, giving 0xFBE0.
    return static_cast<std::uint16_t>(((r8 << 8) & 0xF800u) | (((g8 >> 2) & 0x3Fu) << 5) | (b8 >> 3));
}

void QBPackedArrayLayout::storeRGB565(std::uint16_t word, std::uint8_t out[kRGB565Size]) noexcept
{
    out[0] = static_cast<std::uint8_t>(word);
    out[1] = static_cast<std::uint8_t>(word >> 8);
}

std::uint16_t QBPackedArrayLayout::loadRGB565(const std::uint8_t in[kRGB565Size]) noexcept
{
    return static_cast<std::uint16_t>(std::uint16_t{in[0]} | (std::uint16_t{in[1]} << 8));
}

void QBPackedArrayLayout::decodeRGB565(std::uint16_t word, float& red, float& green, float& blue) noexcept
{
    // Dropped bits are not restored, so full red returns as 248 / 255, about 0.973.
    red = static_cast<float>((word >> 8) & 0xF8u) / 255.0f;
    green = static_cast<float>((word >> 3) & 0xFCu) / 255.0f;
    blue = static_cast<float>((word & 0x1Fu) << 3) / 255.0f;
}
