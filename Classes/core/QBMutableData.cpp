/*
 * Holds packed elements in one allocation, tracking the bytes in use separately from the capacity.
 * The factories turn element counts into a byte size and all end in withBytesCapacity. Appends
 * advance m_length, while replacements and reads are bounded by it. The inherited typed accessors
 * come back through these byte operations, so the bounds checks here cover them too.
 */
#include "Classes/core/QBMutableData.h"

#include "Classes/core/QBPackedArrayLayout.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace {
constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();

// The byte size of `count` elements, or the impossible size when it overflows.
std::uint64_t bytesFor(std::uint64_t count, std::uint64_t elementSize) noexcept
{
    // Dividing first keeps the test itself from overflowing; elementSize must not be 0.
    return count > kMaxBytes / elementSize ? kMaxBytes : count * elementSize;
}
}  // namespace

const platform::ClassInfo& QBMutableData::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMutableData>("QBMutableData", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMutableData);

QBMutableData::QBMutableData(std::unique_ptr<std::uint8_t[]> storage, std::uint64_t capacity) noexcept
    : m_dataPointer(std::move(storage)), m_maxLength(capacity)
{
}

// The new storage is uninitialised: only bytes below m_length hold defined values, which is why
// reads are checked against the length and not the capacity.
platform::Ref<QBMutableData> QBMutableData::withBytesCapacity(std::uint64_t capacity)
{
    // The saturated size from bytesFor lies above this limit, so an overflowing count gives null
    // instead of a buffer that is too small.
    if (capacity > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
    // At least one byte, so that bytes() is a real pointer even for an empty buffer.
    std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[capacity > 0 ? capacity : 1]);
    if (!storage) return nullptr;
    // The requested capacity is recorded, not the allocated size, so a buffer of capacity 0 still
    // refuses its first byte.
    return platform::make<QBMutableData>(std::move(storage), capacity);
}

platform::Ref<QBMutableData> QBMutableData::withFloatCapacity(std::uint64_t count)
{
    return withBytesCapacity(bytesFor(count, QBPackedArrayLayout::kFloatSize));
}

platform::Ref<QBMutableData> QBMutableData::withUnsignedCharCapacity(std::uint64_t count)
{
    return withBytesCapacity(count);
}

platform::Ref<QBMutableData> QBMutableData::withRGB565Capacity(std::uint64_t count)
{
    return withUnsignedCharCapacity(bytesFor(count, QBPackedArrayLayout::kRGB565Size));
}

platform::Ref<QBMutableData> QBMutableData::withRGBFloatCapacity(std::uint64_t count)
{
    // Ten colours become 30 floats and then 120 bytes. A count that saturates in the first
    // multiplication stays saturated in the second.
    return withFloatCapacity(bytesFor(count, 3));
}

platform::Ref<QBMutableData> QBMutableData::withData(const platform::Data& data)
{
    auto buffer = withBytesCapacity(data.length());
    // This fits exactly, since the capacity was taken from the same length.
    if (buffer) buffer->appendBytesLength(data.bytes(), data.length());
    return buffer;
}

// An append is all or nothing: with capacity 10 and length 8, three bytes are refused although two
// would fit. m_length never exceeds m_maxLength, so the subtraction cannot wrap.
bool QBMutableData::appendBytesLength(const void* bytes, std::uint64_t count)
{
    // Compared against the room left, so a huge count cannot wrap the sum around.
    if (count > m_maxLength - m_length) {
        platform::log("Error: Appending %lu bytes exceeds max length %lu (current length %lu)", count, m_maxLength,
                      m_length);
        return false;
    }
    // memcpy requires valid pointers even for zero bytes, so an empty append skips it and may pass
    // null.
    if (count > 0) std::memcpy(m_dataPointer.get() + m_length, bytes, count);
    m_length += count;
    return true;
}

bool QBMutableData::replaceBytesInRangeWithBytes(Range range, const void* bytes)
{
    // The location is tested first so that the subtraction cannot wrap. With 10 bytes in use,
    // location 8 and length 3 fail because only 2 remain; an empty range at 10 passes.
    if (range.location > m_length || range.length > m_length - range.location) {
        platform::log("Error: Replacing %lu bytes at %lu out of bounds (current length %lu)", range.length,
                      range.location, m_length);
        return false;
    }
    if (range.length > 0) std::memcpy(m_dataPointer.get() + range.location, bytes, range.length);
    return true;
}

bool QBMutableData::getBytesRange(void* destination, Range range) const
{
    if (range.location > m_length || range.length > m_length - range.location) {
        platform::log("Error: Getting %lu bytes at %lu out of bounds (current length %lu)", range.length,
                      range.location, m_length);
        return false;
    }
    if (range.length > 0) std::memcpy(destination, m_dataPointer.get() + range.location, range.length);
    return true;
}

void QBMutableData::removeAllObjects()
{
    m_length = 0;
}

platform::Data QBMutableData::parseToData() const
{
    return platform::Data(m_dataPointer.get(), m_length);
}

// The hash follows the contents, so a buffer used as a key in a hashed container must not change
// while it is there.
std::size_t QBMutableData::hash() const noexcept
{
    const std::string_view bytes(reinterpret_cast<const char*>(m_dataPointer.get()), m_length);
    return std::hash<std::string_view>{}(bytes);
}

bool QBMutableData::isEqual(const platform::Object& other) const
{
    const auto* data = dynamic_cast<const QBMutableData*>(&other);
    if (data == nullptr) return false;
    // Lengths are compared first, which keeps memcmp inside the bytes in use of both buffers.
    return data == this ||
           (data->m_length == m_length && std::memcmp(data->m_dataPointer.get(), m_dataPointer.get(), m_length) == 0);
}

void QBMutableData::appendFloatsFromFloatData(const platform::Data& data)
{
    appendBytesLength(data.bytes(), data.length());
}

void QBMutableData::appendRGB565FromRGB565Data(const platform::Data& data)
{
    appendBytesLength(data.bytes(), data.length());
}

void QBMutableData::appendRGB565FromRGB565QBData(const QBMutableData& other)
{
    // Appending a buffer to itself works: the length is taken before the call, and the source ends
    // where the destination begins.
    appendBytesLength(other.bytes(), other.length());
}

void QBMutableData::rgb565AtInterpolatedIndexRedGreenBlue(float position, float& red, float& green,
                                                          float& blue) const
{
    // Clamped so that a negative (or NaN) position reads colour 0 and a huge one cannot
    // overflow the index conversion; reads past the end still count as black.
    double x = (position > 0.0f) ? position : 0.0;
    // The limit is one past the last colour. With 4 colours, position 9 becomes 4 and reads black,
    // while 3.5 blends colour 3 equally with black.
    x = std::min(x, static_cast<double>(countOfRGB565Colors()));
    const double floor = std::floor(x);
    const auto first = static_cast<std::uint64_t>(floor);
    const double t = x - floor;

    float r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
    rgb565AtIndexRedGreenBlue(first, r0, g0, b0);
    // A whole position needs no neighbour; stopping here also spares the last colour an
    // out-of-range read and its log entry.
    if (t == 0.0) {
        red = r0, green = g0, blue = b0;
        return;
    }
    rgb565AtIndexRedGreenBlue(first + 1, r1, g1, b1);
    red = static_cast<float>(r0 + t * (r1 - r0));
    green = static_cast<float>(g0 + t * (g1 - g0));
    blue = static_cast<float>(b0 + t * (b1 - b0));
}
