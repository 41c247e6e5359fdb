/*
 * Encodes single elements into local bytes and hands them to the append or replace operation of a
 * derived class. Each element goes over in one call, so it is accepted or refused as a whole. The
 * boolean results are dropped here; a caller that must know whether an append fitted can compare
 * the length before and after.
 */
#include "Classes/core/QBPackedMutableDataArrayProtocol.h"

#include "Classes/core/QBPackedArrayLayout.h"

#include <limits>

void QBPackedMutableDataArrayProtocol::appendFloat(float value)
{
    std::uint8_t word[QBPackedArrayLayout::kFloatSize];
    QBPackedArrayLayout::encodeFloat(value, word);
    appendBytesLength(word, sizeof word);
}

void QBPackedMutableDataArrayProtocol::replaceFloatAtIndex(float value, std::uint64_t index)
{
    std::uint8_t word[QBPackedArrayLayout::kFloatSize];
    QBPackedArrayLayout::encodeFloat(value, word);
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // An index too large to multiply gets an offset that no buffer reaches; wrapped around, 2^62
    // would overwrite the first float.
    const std::uint64_t location = index > kMax / sizeof word ? kMax : index * sizeof word;
    replaceBytesInRangeWithBytes({location, sizeof word}, word);
}

void QBPackedMutableDataArrayProtocol::appendUnsignedChar(std::uint8_t value)
{
    appendBytesLength(&value, 1);
}

void QBPackedMutableDataArrayProtocol::replaceUnsignedCharAtIndex(std::uint8_t value, std::uint64_t index)
{
    replaceBytesInRangeWithBytes({index, 1}, &value);
}

void QBPackedMutableDataArrayProtocol::appendRGB565WithRedGreenBlue(float red, float green, float blue)
{
    std::uint8_t word[QBPackedArrayLayout::kRGB565Size];
    // The word is stored low byte first, as loadRGB565 expects.
    QBPackedArrayLayout::storeRGB565(QBPackedArrayLayout::encodeRGB565(red, green, blue), word);
    appendBytesLength(word, sizeof word);
}

void QBPackedMutableDataArrayProtocol::appendRGBFloatWithRedGreenBlue(float red, float green, float blue)
{
    // One append of the whole colour, so a buffer with room for one or two floats is not
    // left holding half a colour.
    std::uint8_t colour[QBPackedArrayLayout::kRGBFloatSize];
    // Red, green and blue go to offsets 0, 4 and 8, the order rgbFloatAtIndexRedGreenBlue reads.
    QBPackedArrayLayout::encodeFloat(red, colour);
    QBPackedArrayLayout::encodeFloat(green, colour + QBPackedArrayLayout::kFloatSize);
    QBPackedArrayLayout::encodeFloat(blue, colour + 2 * QBPackedArrayLayout::kFloatSize);
    appendBytesLength(colour, sizeof colour);
}
