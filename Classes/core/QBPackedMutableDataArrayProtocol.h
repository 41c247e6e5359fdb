#pragma once

#include "Classes/core/QBPackedDataArrayProtocol.h"

#include <cstdint>

/// The write side of a packed array: typed appends and replacements made from bounded byte
/// operations, so a refused write changes nothing. Adopted by QBMutableData and the growable
/// stored-array writers; the thread is the owner's.
class QBPackedMutableDataArrayProtocol : public QBPackedDataArrayProtocol {
public:
    /// Appends `count` bytes, or nothing when they do not fit; true when appended.
    virtual bool appendBytesLength(const void* bytes, std::uint64_t count) = 0;
    /// Overwrites `range` inside the bytes in use, or nothing when it does not lie inside them.
    virtual bool replaceBytesInRangeWithBytes(Range range, const void* bytes) = 0;
    /// Empties the array; its capacity stays.
    virtual void removeAllObjects() = 0;

    /// Appends one float.
    void appendFloat(float value);
    /// Overwrites the float at `index` (which must already be in use).
    void replaceFloatAtIndex(float value, std::uint64_t index);
    /// Appends one byte.
    void appendUnsignedChar(std::uint8_t value);
    /// Overwrites the byte at `index` (which must already be in use).
    void replaceUnsignedCharAtIndex(std::uint8_t value, std::uint64_t index);
    /// Appends one RGB565 colour; components are clamped to [0, 1].
    void appendRGB565WithRedGreenBlue(float red, float green, float blue);
    /// Appends red, green and blue as three floats, all or nothing.
    void appendRGBFloatWithRedGreenBlue(float red, float green, float blue);
};
