/*
 * Resolves either kind of packed storage to one pointer and length, then copies ranges out after a
 * bounds check.
 */
#include "Classes/iOS/decks/QBWaveformArray.h"

#include "Classes/core/QBMutableData.h"

#include <cstring>

QBWaveformArray::QBWaveformArray(const platform::Value& value)
{
    if (value.kind() == platform::ValueKind::data) {
        m_bytes = value.asData().bytes();
        m_length = value.asData().length();
        m_exists = true;
    } else if (const auto* buffer = value.as<QBMutableData>()) {
        m_bytes = buffer->bytes();
        m_length = buffer->length();
        m_exists = true;
    }
}

bool QBWaveformArray::getBytesRange(void* destination, Range range) const
{
    // After the first test the subtraction cannot wrap, whereas `location + length` could: of 10
    // bytes, 3 from 8 fail as 3 > 2.
    if (range.location > m_length || range.length > m_length - range.location) return false;
    if (range.length > 0) std::memcpy(destination, m_bytes + range.location, range.length);
    return true;
}
