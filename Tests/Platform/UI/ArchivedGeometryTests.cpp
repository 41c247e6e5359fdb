// Points, insets and index paths survive a saved state's archive, and values of any other
// shape read as none rather than as a guess.
#include "Platform/UI/ArchivedGeometry.h"

#include "Platform/UI/StateArchive.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace platform;

/// The value as it reads back from an archive written with it.
Value throughArchive(const Value& value)
{
    StateArchive archive;
    archive.encodeValue("value", value);
    const Result<Data> bytes = archive.archived();
    EXPECT_TRUE(bytes);
    // EXPECT_TRUE does not stop the function, and the result must not be read after a failure. The
    // empty value returned instead reads as none, so the caller's comparison fails as well.
    if (!bytes) return {};
    const Result<StateArchive> read = StateArchive::read(*bytes);
    EXPECT_TRUE(read);
    return read ? read->decodeValue("value") : Value();
}

TEST(ArchivedGeometryTest, PointsInsetsAndIndexPathsComeBackFromAnArchive)
{
    // The coordinates have exact binary forms, so plain equality is enough after the round trip.
    EXPECT_EQ(ArchivedGeometry::pointOfValue(throughArchive(ArchivedGeometry::valueOfPoint({0.0, -64.5}))), (Point{0.0, -64.5}));
    const EdgeInsets insets{64.0, 0.0, 48.0, 0.0};
    EXPECT_EQ(ArchivedGeometry::insetsOfValue(throughArchive(ArchivedGeometry::valueOfInsets(insets))), insets);
    // Section and row differ, so a swap of the two would show.
    EXPECT_EQ(ArchivedGeometry::indexPathOfValue(throughArchive(ArchivedGeometry::valueOfIndexPath({2, 17}))), (IndexPath{2, 17}));
}

TEST(ArchivedGeometryTest, ValuesOfAnotherShapeReadAsNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    // A point needs a dictionary with both x and y, each a finite number. Text and arrays are
    // refused, as are a missing y, the text "12" in place of a number, a NaN and an infinity.
    const Value points[] = {Value(),
                            Value("{0, 12}"),
                            Value(ValueArray{Value(0.0), Value(12.0)}),
                            Value(ValueDictionary{{"x", Value(0.0)}}),
                            Value(ValueDictionary{{"x", Value(0.0)}, {"y", Value("12")}}),
                            Value(ValueDictionary{{"x", Value(0.0)}, {"y", Value(nan)}}),
                            Value(ValueDictionary{{"x", Value(infinite)}, {"y", Value(1.0)}})};
    for (const Value& value : points) EXPECT_FALSE(ArchivedGeometry::pointOfValue(value)) << value.description();
    // The right inset is missing; three good sides are not completed with a zero.
    EXPECT_FALSE(ArchivedGeometry::insetsOfValue(Value(ValueDictionary{{"top", Value(1.0)}, {"left", Value(0.0)}, {"bottom", Value(1.0)}})));

    // An index path needs an array of exactly two whole numbers. One or three entries are refused,
    // -1 is out of range, 2.5 is not rounded, true does not pass for 1 and the text "1" is not
    // parsed. A dictionary is refused even with section and row named.
    const Value indexPaths[] = {Value(),
                                Value(ValueArray{Value(1)}),
                                Value(ValueArray{Value(1), Value(2), Value(3)}),
                                Value(ValueArray{Value(-1), Value(2)}),
                                Value(ValueArray{Value(1), Value(2.5)}),
                                Value(ValueArray{Value(true), Value(2)}),
                                Value(ValueArray{Value("1"), Value(2)}),
                                Value(ValueDictionary{{"section", Value(1)}, {"row", Value(2)}})};
    for (const Value& value : indexPaths) EXPECT_FALSE(ArchivedGeometry::indexPathOfValue(value)) << value.description();
}

}  // namespace
