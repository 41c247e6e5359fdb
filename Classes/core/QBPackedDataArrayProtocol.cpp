/*
 * Builds typed element reads on the bounded byte copy that a derived class supplies. Each read
 * turns an index into a byte range, copies it into a zeroed local and decodes that. The copy's
 * result is ignored, because a refused copy leaves the zeros, which decode to 0 or black. The
 * bytes carry no element type, so the caller must read them as they were written.
 */
#include "Classes/core/QBPackedDataArrayProtocol.h"

#include "Classes/core/QBPackedArrayLayout.h"

#include <limits>

namespace {
// An element range, or an impossible one when index × size overflows, so the bounded read
// refuses it instead of reading a wrapped-around offset.
QBPackedDataArrayProtocol::Range elementRange(std::uint64_t index, std::uint64_t size) noexcept
{
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // With size 4, index 2^62 would otherwise wrap to offset 0 and return the first float.
    if (index > kMax / size) return {kMax, size};
    return {index * size, size};
}
}  // namespace

float QBPackedDataArrayProtocol::floatAtIndex(std::uint64_t index) const
{
    std::uint8_t word[QBPackedArrayLayout::kFloatSize] = {0, 0, 0, 0};
    getBytesRange(word, elementRange(index, QBPackedArrayLayout::kFloatSize));
    return QBPackedArrayLayout::decodeFloat(word);
}

std::uint64_t QBPackedDataArrayProtocol::countOfFloat() const noexcept
{
    return length() / QBPackedArrayLayout::kFloatSize;
}

std::uint8_t QBPackedDataArrayProtocol::unsignedCharAtIndex(std::uint64_t index) const
{
    std::uint8_t byte = 0;
    // A byte index is already an offset, so there is no product to overflow.
    getBytesRange(&byte, {index, 1});
    return byte;
}

std::uint64_t QBPackedDataArrayProtocol::countOfUnsignedChar() const noexcept
{
    return length();
}

void QBPackedDataArrayProtocol::rgb565AtIndexRedGreenBlue(std::uint64_t index, float& red, float& green,
                                                          float& blue) const
{
    std::uint8_t word[QBPackedArrayLayout::kRGB565Size] = {0, 0};
    getBytesRange(word, elementRange(index, QBPackedArrayLayout::kRGB565Size));
    QBPackedArrayLayout::decodeRGB565(QBPackedArrayLayout::loadRGB565(word), red, green, blue);
}

std::uint64_t QBPackedDataArrayProtocol::countOfRGB565Colors() const noexcept
{
    return length() / QBPackedArrayLayout::kRGB565Size;
}

void QBPackedDataArrayProtocol::rgbFloatAtIndexRedGreenBlue(std::uint64_t index, float& red, float& green,
                                                            float& blue) const
{
    std::uint8_t colour[QBPackedArrayLayout::kRGBFloatSize] = {};
    // All 12 bytes are copied at once, so an incomplete colour reads as zeros, not as a mix. With
    // 20 bytes in use, index 1 needs bytes 12 to 23 and is refused.
    getBytesRange(colour, elementRange(index, QBPackedArrayLayout::kRGBFloatSize));
    red = QBPackedArrayLayout::decodeFloat(colour);
    green = QBPackedArrayLayout::decodeFloat(colour + QBPackedArrayLayout::kFloatSize);
    blue = QBPackedArrayLayout::decodeFloat(colour + 2 * QBPackedArrayLayout::kFloatSize);
}

std::uint64_t QBPackedDataArrayProtocol::countOfRGBFloatColors() const noexcept
{
    // Both divisions round down: 20 bytes hold 5 floats, hence 1 whole colour.
    return countOfFloat() / 3;
}

bool QBPackedDataArrayProtocol::isEmpty() const noexcept
{
    return length() == 0;
}
