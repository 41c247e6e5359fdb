/*
 * Converts between arrays of numbers and headerless packed floats, using the element encoding of
 * QBPackedArrayLayout in both directions.
 */
#include "Classes/core/QBPackedData.h"

#include "Classes/core/QBPackedArrayLayout.h"

#include <vector>

platform::Data QBPackedData::dataWithFloatsArray(const platform::ValueArray& array)
{
    // Sized in full beforehand, because the loop writes each float at its own offset, i * 4.
    std::vector<std::uint8_t> bytes(array.size() * QBPackedArrayLayout::kFloatSize);
    for (std::size_t i = 0; i < array.size(); ++i)
        QBPackedArrayLayout::encodeFloat(array[i].toFloat(), bytes.data() + i * QBPackedArrayLayout::kFloatSize);
    return platform::Data(std::move(bytes));
}

platform::ValueArray QBPackedData::floatsArray(const platform::Data& data)
{
    // Integer division ignores an incomplete tail: 10 bytes give 2 floats.
    const std::size_t count = data.length() / QBPackedArrayLayout::kFloatSize;
    platform::ValueArray array;
    array.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        array.emplace_back(QBPackedArrayLayout::decodeFloat(data.bytes() + i * QBPackedArrayLayout::kFloatSize));
    return array;
}
