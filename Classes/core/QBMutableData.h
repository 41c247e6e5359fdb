#pragma once

#include "Classes/core/QBPackedMutableDataArrayProtocol.h"

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>

/// A byte buffer of fixed capacity holding one packed array; the storage is allocated once
/// and never moves, so `bytes()` stays valid for the buffer's life. Every refused operation
/// logs and changes nothing. Owned by its creator (the waveform analysis); no lock of its
/// own: a caller sharing it between threads orders the accesses.
class QBMutableData : public platform::Object, public QBPackedMutableDataArrayProtocol {
    QB_OBJECT(QBMutableData)
public:
    /// A buffer of `capacity` bytes, length 0; null when the storage cannot be allocated.
    static platform::Ref<QBMutableData> withBytesCapacity(std::uint64_t capacity);
    /// A buffer for `count` floats; null when the size overflows or cannot be allocated.
    static platform::Ref<QBMutableData> withFloatCapacity(std::uint64_t count);
    /// A buffer for `count` bytes.
    static platform::Ref<QBMutableData> withUnsignedCharCapacity(std::uint64_t count);
    /// A buffer for `count` RGB565 colours.
    static platform::Ref<QBMutableData> withRGB565Capacity(std::uint64_t count);
    /// A buffer for `count` RGB float colours.
    static platform::Ref<QBMutableData> withRGBFloatCapacity(std::uint64_t count);
    /// A full buffer holding a copy of `data`.
    static platform::Ref<QBMutableData> withData(const platform::Data& data);

    const std::uint8_t* bytes() const noexcept override { return m_dataPointer.get(); }
    std::uint64_t length() const noexcept override { return m_length; }
    /// Capacity in bytes, fixed at creation.
    std::uint64_t maxLength() const noexcept { return m_maxLength; }

    /// Logs "Error: Appending …" and appends nothing when `count` bytes do not fit.
    bool appendBytesLength(const void* bytes, std::uint64_t count) override;
    /// Logs "Error: Replacing …" and changes nothing when `range` passes the bytes in use.
    bool replaceBytesInRangeWithBytes(Range range, const void* bytes) override;
    /// Logs "Error: Getting …" and leaves `destination` untouched when `range` passes the
    /// bytes in use.
    bool getBytesRange(void* destination, Range range) const override;
    /// Sets the length to 0; capacity and storage stay, the bytes are not cleared.
    void removeAllObjects() override;

    /// A new immutable copy of the bytes in use.
    platform::Data parseToData() const;
    /// A hash of the bytes in use: equal contents give equal hashes.
    std::size_t hash() const noexcept override;
    /// Equal to another buffer holding the same bytes in use.
    bool isEqual(const platform::Object& other) const override;

    /// Appends `data`'s bytes unchanged (they already hold packed floats).
    void appendFloatsFromFloatData(const platform::Data& data);
    /// Appends `data`'s bytes unchanged (they already hold packed RGB565 words).
    void appendRGB565FromRGB565Data(const platform::Data& data);
    /// Appends `other`'s bytes in use unchanged.
    void appendRGB565FromRGB565QBData(const QBMutableData& other);
    /// The colour at a fractional position, interpolated linearly between its two neighbours;
    /// a negative or NaN position gives colour 0, a neighbour past the end counts as black.
    void rgb565AtInterpolatedIndexRedGreenBlue(float position, float& red, float& green, float& blue) const;

private:
    template <class T, class... Arguments>
    friend platform::Ref<T> platform::make(Arguments&&... arguments);
    QBMutableData(std::unique_ptr<std::uint8_t[]> storage, std::uint64_t capacity) noexcept;

    std::unique_ptr<std::uint8_t[]> m_dataPointer;
    std::uint64_t m_maxLength = 0;
    std::uint64_t m_length = 0;
};
