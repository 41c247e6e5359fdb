/*
 * Turns points, insets and index paths into property-list values and reads them back. The writers
 * store numbers unchecked, while the readers test shape and content first and never answer with a
 * partly filled result. Points and insets share finiteNumbers, driven by a table of keys; index
 * paths have their own check for whole numbers.
 */
#include "Platform/UI/ArchivedGeometry.h"

#include <cmath>
#include <array>
#include <string_view>

namespace platform {

namespace {

/// The finite number under `key` of a dictionary, or none.
std::optional<double> finiteNumber(const Value& dictionary, std::string_view key)
{
    const Value number = dictionary[key];
    if (!number.isNumber()) return std::nullopt;
    const double value = number.toDouble();
    // Refuses NaN and infinity, so a point written with such a coordinate reads back as none.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

/// The finite numbers under `keys`, in order; none when one is missing.
template <std::size_t N>
std::optional<std::array<double, N>> finiteNumbers(const Value& value, const std::array<std::string_view, N>& keys)
{
    if (!value.isDictionary()) return std::nullopt;
    std::array<double, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<double> number = finiteNumber(value, keys[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

// The order here is the order in which the readers fill the fields: top 1, left 2, bottom 3, right
// 4 becomes {1, 2, 3, 4}. Reordering a table would swap values silently. Keys outside the table
// are ignored.
constexpr std::array<std::string_view, 2> kPointKeys{"x", "y"};
constexpr std::array<std::string_view, 4> kInsetKeys{"top", "left", "bottom", "right"};

}  // namespace

Value ArchivedGeometry::valueOfPoint(Point point)
{
    return Value(ValueDictionary{{"x", Value(point.x)}, {"y", Value(point.y)}});
}

std::optional<Point> ArchivedGeometry::pointOfValue(const Value& value)
{
    const auto numbers = finiteNumbers(value, kPointKeys);
    if (!numbers) return std::nullopt;
    return Point{(*numbers)[0], (*numbers)[1]};
}

Value ArchivedGeometry::valueOfInsets(const EdgeInsets& insets)
{
    return Value(ValueDictionary{{"top", Value(insets.top)}, {"left", Value(insets.left)}, {"bottom", Value(insets.bottom)}, {"right", Value(insets.right)}});
}

std::optional<EdgeInsets> ArchivedGeometry::insetsOfValue(const Value& value)
{
    const auto numbers = finiteNumbers(value, kInsetKeys);
    if (!numbers) return std::nullopt;
    return EdgeInsets{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
}

Value ArchivedGeometry::valueOfIndexPath(const IndexPath& indexPath)
{
    return Value(ValueArray{Value(indexPath.section), Value(indexPath.row)});
}

// [1, 2] gives section 1, row 2; [1], [1, 2, 3], [1, 2.5], [true, 2] and [-1, 0] give none. The
// count is tested first, so both parts exist when they are read.
std::optional<IndexPath> ArchivedGeometry::indexPathOfValue(const Value& value)
{
    if (!value.isArray() || value.count() != 2) return std::nullopt;
    const ValueArray& parts = value.asArray();
    for (const Value& part : parts)
        if (!part.isNumber() || part.isFloatingPoint() || part.kind() == ValueKind::boolean || part.toInt64() < 0) return std::nullopt;
    return IndexPath{parts[0].toInt64(), parts[1].toInt64()};
}

}  // namespace platform
