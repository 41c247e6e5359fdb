#pragma once

#include <cstdint>

/// The read side of a packed array (floats, bytes, RGB565 or RGB float colours): the typed
/// reads are made from a bounded byte copy, so a growing buffer and a stored array read alike.
/// Adopted by QBMutableData and by the stored-array readers; the thread is the owner's.
class QBPackedDataArrayProtocol {
public:
    /// A run of bytes inside the bytes in use.
    struct Range {
        std::uint64_t location = 0;
        std::uint64_t length = 0;
    };

    virtual ~QBPackedDataArrayProtocol() = default;

    /// The first byte.
    virtual const std::uint8_t* bytes() const noexcept = 0;
    /// Bytes in use.
    virtual std::uint64_t length() const noexcept = 0;
    /// Copies `range` out of the bytes in use; false, with `destination` untouched, when the
    /// range does not lie inside them.
    virtual bool getBytesRange(void* destination, Range range) const = 0;

    /// The float at `index`; 0.0 when the index is past the end.
    float floatAtIndex(std::uint64_t index) const;
    /// Bytes in use / 4.
    std::uint64_t countOfFloat() const noexcept;
    /// The byte at `index`; 0 when the index is past the end.
    std::uint8_t unsignedCharAtIndex(std::uint64_t index) const;
    /// Bytes in use.
    std::uint64_t countOfUnsignedChar() const noexcept;
    /// The decoded colour at `index`; black when the index is past the end.
    void rgb565AtIndexRedGreenBlue(std::uint64_t index, float& red, float& green, float& blue) const;
    /// Bytes in use / 2.
    std::uint64_t countOfRGB565Colors() const noexcept;
    /// The three floats at 3 × index; zeros when the index is past the end.
    void rgbFloatAtIndexRedGreenBlue(std::uint64_t index, float& red, float& green, float& blue) const;
    /// countOfFloat / 3.
    std::uint64_t countOfRGBFloatColors() const noexcept;
    /// No byte in use.
    bool isEmpty() const noexcept;
};
