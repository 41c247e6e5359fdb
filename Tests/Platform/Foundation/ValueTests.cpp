/*
 * Pins down which kind a Value takes, how values compare, convert and print, and how dates and
 * boxed structs behave. Three suites are driven by tables: a case struct pairs inputs with
 * expected results, and gtest hands each row to the suite's TEST_P through GetParam(), so a new
 * case needs just a new row. The tests share no state and may run in any order.
 */
#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace platform;

TEST(ValueTest, NoneAndTheNullObjectAreKeptApart)
{
    EXPECT_TRUE(Value().isNone());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_NE(Value(), Value::null());
    EXPECT_EQ(Value().description(), "(null)");
    EXPECT_EQ(Value::null().description(), "<null>");
    // The cast makes the argument an Object*; a null pointer of that type becomes none, not the
    // null object.
    EXPECT_TRUE(Value(static_cast<Object*>(nullptr)).isNone());
}

namespace {
struct KindCase {
    Value value;
    ValueKind kind;
};
}  // namespace

class ValueKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ValueKindTest, KeepsNumericKindsApart) { EXPECT_EQ(GetParam().value.kind(), GetParam().kind); }

// An unsigned int is kept as int64, since its largest value, 4294967295, does not fit int32.
INSTANTIATE_TEST_SUITE_P(Table, ValueKindTest,
                         ::testing::Values(KindCase{Value(true), ValueKind::boolean}, KindCase{Value(1), ValueKind::int32},
                                           KindCase{Value(1u), ValueKind::int64}, KindCase{Value(std::int64_t(1)), ValueKind::int64},
                                           KindCase{Value(std::uint64_t(1)), ValueKind::uint64}, KindCase{Value(1.0f), ValueKind::float32},
                                           KindCase{Value(1.0), ValueKind::float64}, KindCase{Value("a"), ValueKind::string},
                                           KindCase{Value(Date::from1970(0)), ValueKind::date},
                                           KindCase{Value(Data::fromString("x")), ValueKind::data},
                                           KindCase{Value(ValueArray{}), ValueKind::array},
                                           KindCase{Value(ValueDictionary{}), ValueKind::dictionary}));

namespace {
struct EqualityCase {
    Value a;
    Value b;
    bool equal;
};
}  // namespace

class ValueEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(ValueEqualityTest, ComparesNumbersAcrossKinds)
{
    EXPECT_EQ(GetParam().a == GetParam().b, GetParam().equal) << GetParam().a.description() << " vs " << GetParam().b.description();
    // Equal values must share a hash even across kinds, as with 1 and 1.0. Unequal ones may
    // collide, so nothing is asked of them.
    if (GetParam().equal) {
        EXPECT_EQ(GetParam().a.hash(), GetParam().b.hash());
    }
}

// 0.5f widens to exactly 0.5, but 0.1f to about 0.1000000015, which is not the double 0.1. The
// largest uint64 and int64 -1 have the same bits and must still differ, so a plain cast before
// comparing would fail here. Array elements follow the same rules, and NaN does not even equal
// NaN.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueEqualityTest,
    ::testing::Values(EqualityCase{Value(1), Value(1.0), true}, EqualityCase{Value(true), Value(1), true},
                      EqualityCase{Value(0.5f), Value(0.5), true}, EqualityCase{Value(0.1f), Value(0.1), false},
                      EqualityCase{Value(std::numeric_limits<std::uint64_t>::max()), Value(std::int64_t(-1)), false},
                      EqualityCase{Value(std::uint64_t(5)), Value(5), true}, EqualityCase{Value("1"), Value(1), false},
                      EqualityCase{Value(ValueArray{Value(1), Value("a")}), Value(ValueArray{Value(1.0), Value("a")}), true},
                      EqualityCase{Value(ValueDictionary{{"k", Value(2)}}), Value(ValueDictionary{{"k", Value(2)}}), true},
                      EqualityCase{Value(std::nan("")), Value(std::nan("")), false}));

namespace {
struct CoercionCase {
    Value value;
    std::int64_t asInteger;
    double asDouble;
    bool asBool;
};
}  // namespace

class ValueCoercionTest : public ::testing::TestWithParam<CoercionCase> {};

TEST_P(ValueCoercionTest, ReadsNumbersFromAnyKind)
{
    EXPECT_EQ(GetParam().value.toInt64(), GetParam().asInteger);
    EXPECT_DOUBLE_EQ(GetParam().value.toDouble(), GetParam().asDouble);
    EXPECT_EQ(GetParam().value.toBool(), GetParam().asBool);
}

// Leading blanks are skipped and reading stops at the first character that fits no number, so "
// 42abc" gives 42. Fractions are cut toward zero: -7.5 gives -7, not -8. "yes" is true although
// its number is 0, and 1e300, far beyond int64, gives the largest int64.
INSTANTIATE_TEST_SUITE_P(Table, ValueCoercionTest,
                         ::testing::Values(CoercionCase{Value("  42abc"), 42, 42.0, true}, CoercionCase{Value("-7.5"), -7, -7.5, true},
                                           CoercionCase{Value("yes"), 0, 0.0, true}, CoercionCase{Value("0"), 0, 0.0, false},
                                           CoercionCase{Value(2.9), 2, 2.9, true}, CoercionCase{Value(true), 1, 1.0, true},
                                           CoercionCase{Value(), 0, 0.0, false}, CoercionCase{Value::null(), 0, 0.0, false},
                                           CoercionCase{Value(1e300), std::numeric_limits<std::int64_t>::max(), 1e300, true}));

TEST(ValueTest, DatesKeepBothReferenceDates)
{
    const Date date = Date::from1970(Date::kSecondsFrom1970To2001 + 10);
    EXPECT_DOUBLE_EQ(date.timeIntervalSinceReferenceDate(), 10.0);
    // The 31 years from 1970 to 2001 hold 8 leap days: 11323 days of 86400 seconds make 978307200.
    EXPECT_DOUBLE_EQ(Date::fromReferenceDate(0).timeIntervalSince1970(), 978307200.0);
}

TEST(ValueTest, BoxedStructsUnboxOnlyAsTheirOwnType)
{
    struct Range {
        double start, end;
    };
    // Laid out exactly like Range, so unboxing must go by the type itself and not by size or
    // content.
    struct Other {
        double start, end;
    };
    const Value boxed(Boxed::of(Range{1.0, 2.5}));
    ASSERT_TRUE(boxed.unbox<Range>().has_value());
    EXPECT_DOUBLE_EQ(boxed.unbox<Range>()->end, 2.5);
    EXPECT_FALSE(boxed.unbox<Other>().has_value());
    EXPECT_FALSE(Value(3).unbox<Range>().has_value());
}

TEST(ValueTest, DescriptionsPrintAsTheLogLinesDo)
{
    EXPECT_EQ(Value(0.5).description(), "0.5");
    EXPECT_EQ(Value(1.0).description(), "1");
    EXPECT_EQ(Value(true).description(), "1");
    EXPECT_EQ(Value(ValueArray{Value(1), Value("a")}).description(), "(\n    1,\n    a\n)");
}
