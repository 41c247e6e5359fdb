/*
 * Checks the comparisons that sort media by tempo and by musical key. Tables give single pairs
 * with the expected sign, then whole sets of values are sorted or compared with each other to show
 * that the answers form a consistent order. The key comparison also depends on a setting in the
 * shared Defaults, so the tests that need it store the setting before comparing and remove it at
 * the end.
 */
#include "Pellucor/model/VQCSortExtensions.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/SortDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Defaults;
using platform::Value;

namespace {

// One comparison: `expected` is -1 where the receiver sorts first, 1 where the other value does
// and 0 where they tie.
struct CompareCase {
    const char* name;
    Value receiver;
    Value other;
    bool ascending;
    int expected;
};

std::string caseName(const ::testing::TestParamInfo<CompareCase>& info) { return info.param.name; }

class BpmCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(BpmCompareTest, OrdersTempi)
{
    EXPECT_EQ(bpmCompare(GetParam().receiver, GetParam().other, GetParam().ascending), GetParam().expected);
}

// The flag only decides where a missing tempo goes: last when set, first when clear. It does not
// reverse known tempi, so 128 against 80 gives 1 even with the flag clear.
INSTANTIATE_TEST_SUITE_P(Table, BpmCompareTest,
                         ::testing::Values(CompareCase{"KnownBeforeMissing", Value(120), Value(-1), true, -1},
                                           CompareCase{"MissingAfterKnown", Value(-1), Value(120), true, 1},
                                           CompareCase{"BothMissing", Value(-1), Value(-1), true, 0},
                                           CompareCase{"Fractional", Value(120.5), Value(120), true, 1},
                                           CompareCase{"NoneIsMissing", Value(90), Value(), true, -1},
                                           CompareCase{"NoneReceiverIsMissing", Value(), Value(90), true, 1},
                                           CompareCase{"FlagClearMissingFirst", Value(-1), Value(80), false, -1},
                                           CompareCase{"FlagClearBothMissing", Value(-1), Value(-1), false, 0},
                                           CompareCase{"FlagClearPlain", Value(128), Value(80), false, 1}),
                         caseName);

/// Runs with the circle-of-fifths setting as the case says and puts it back afterwards.
class KeyCompareTest : public ::testing::TestWithParam<std::tuple<bool, CompareCase>> {
protected:
    void SetUp() override { Defaults::standard().setBoolForKey(std::get<0>(GetParam()), VQCSortKeysInCircleOfFifthKey); }
    // Removes the entry instead of writing false, so that the next test finds no stored value at
    // all.
    void TearDown() override { Defaults::standard().removeObjectForKey(VQCSortKeysInCircleOfFifthKey); }
};

TEST_P(KeyCompareTest, OrdersKeys)
{
    const CompareCase& c = std::get<1>(GetParam());
    EXPECT_EQ(keyCompare(c.receiver, c.other, c.ascending), c.expected);
}

// Keys 2n and 2n+1 share a signature, whose place on the circle works out as 7n mod 12. Key 14 (n
// = 7) gets 49 mod 12 = 1, after key 1 at 0 and before key 4 at 2. Key 10 gets 35 mod 12 = 11, the
// last place, so it follows key 22 at 5. Within a signature the lower number comes first, as 0
// before 1.
INSTANTIATE_TEST_SUITE_P(
    CircleOfFifths, KeyCompareTest,
    ::testing::Combine(::testing::Values(true),
                       ::testing::Values(CompareCase{"MissingReceiverLast", Value(-1), Value(5), true, 1},
                                         CompareCase{"MissingArgumentLast", Value(5), Value(-1), true, -1},
                                         CompareCase{"BothMissingEqual", Value(-1), Value(-1), true, 0},
                                         CompareCase{"NoneIsMissing", Value(5), Value(), true, -1},
                                         CompareCase{"NoneReceiverIsMissing", Value(), Value(5), true, 1},
                                         CompareCase{"NoneAndMinusOneEqual", Value(), Value(-1), true, 0},
                                         CompareCase{"GAfterC", Value(14), Value(1), true, 1},
                                         CompareCase{"GBeforeD", Value(14), Value(4), true, -1},
                                         CompareCase{"RelativeMinorNext", Value(0), Value(1), true, -1},
                                         CompareCase{"FBeforeNothingElse", Value(10), Value(22), true, 1},
                                         CompareCase{"SameKey", Value(7), Value(7), true, 0},
                                         CompareCase{"FlagClearMissingFirst", Value(-1), Value(0), false, -1},
                                         CompareCase{"FlagClearBothMissing", Value(-1), Value(-1), false, 0})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name); });

// With the setting off the plain numbers decide: 14 against 4 gives 1 here and -1 on the circle,
// so this pair tells the two settings apart.
INSTANTIATE_TEST_SUITE_P(
    ByNumber, KeyCompareTest,
    ::testing::Combine(::testing::Values(false),
                       ::testing::Values(CompareCase{"MissingLast", Value(-1), Value(5), true, 1},
                                         CompareCase{"BothMissing", Value(-1), Value(-1), true, 0},
                                         CompareCase{"Numbers", Value(14), Value(4), true, 1},
                                         CompareCase{"FlagClearMissingFirst", Value(-1), Value(3), false, -1})),
    [](const auto& info) { return std::string(std::get<1>(info.param).name); });

TEST(KeyCompareOrderTest, TheCircleOfFifthsPutsSignaturesSevenSemitonesApart)
{
    Defaults::standard().setBoolForKey(true, VQCSortKeysInCircleOfFifthKey);
    platform::ValueArray keys;
    // Starts in falling order with the missing key at the end of the input, so the expected result
    // cannot come from leaving the keys as they were.
    for (int k = 23; k >= -1; --k) keys.emplace_back(k);
    const auto sorted = platform::SortDescriptor::sorted(
        keys, {platform::SortDescriptor("self", platform::SortDirection::ascending,
                                        [](const Value& a, const Value& b) { return keyCompare(a, b); })});
    std::vector<int> order;
    for (const Value& key : sorted) order.push_back(key.toInt());
    // Neighbouring pairs differ by 14 modulo 24, two numbers for each semitone: 0, 14, then 28 -
    // 24 = 4, then 18. The missing key ends up last although the comparator passes no flag, so the
    // default is ascending.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 14, 15, 4, 5, 18, 19, 8, 9, 22, 23, 12, 13, 2, 3, 16, 17, 6, 7, 20, 21, 10, 11, -1}));
    Defaults::standard().removeObjectForKey(VQCSortKeysInCircleOfFifthKey);
}

/// Every pair answers the reverse when swapped and every triple is transitive, for each
/// setting and flag: a missing key or tempo (-1, none or a NaN), on either side, included.
TEST(KeyCompareOrderTest, TheComparatorsAreOrderingsForEverySettingAndFlag)
{
    // NaN needs care because each plain < or > with it is false. Compared naively it would tie
    // with both 5 and 3 while 5 is still greater than 3, which breaks transitivity.
    platform::ValueArray values{Value(), Value::null(), Value(std::nan("")), Value(-2), Value(-1.5), Value(120.5)};
    for (int k = -1; k < 24; ++k) values.emplace_back(k);
    // Tries the 31 values in all 29,791 triples and stops at the first one that breaks a rule,
    // naming its values.
    const auto isOrdering = [&](auto compare) {
        for (const Value& a : values)
            for (const Value& b : values) {
                const int ab = compare(a, b);
                // Where a and b are the same value this also demands 0, the one number equal to
                // its own negative.
                if (ab != -compare(b, a)) return ::testing::AssertionFailure() << a.description() << " against " << b.description();
                for (const Value& c : values) {
                    const int bc = compare(b, c), ac = compare(a, c);
                    if (ab <= 0 && bc <= 0 && ac > 0)
                        return ::testing::AssertionFailure() << a.description() << ", " << b.description() << ", " << c.description();
                }
            }
        return ::testing::AssertionSuccess();
    };
    for (const bool circle : {false, true}) {
        Defaults::standard().setBoolForKey(circle, VQCSortKeysInCircleOfFifthKey);
        for (const bool ascending : {false, true}) {
            EXPECT_TRUE(isOrdering([&](const Value& a, const Value& b) { return keyCompare(a, b, ascending); }))
                << "circle " << circle << " ascending " << ascending;
            EXPECT_TRUE(isOrdering([&](const Value& a, const Value& b) { return bpmCompare(a, b, ascending); }))
                << "ascending " << ascending;
        }
    }
    Defaults::standard().removeObjectForKey(VQCSortKeysInCircleOfFifthKey);
}

/// The comparison of key numbers read once answers as the comparison of the values does,
/// for every setting and flag, missing keys included.
TEST(KeyCompareOrderTest, KeyNumbersReadOnceCompareAsTheirValues)
{
    // The low 32 bits of 1 << 40 are all zero, so simply cutting the number to 32 bits would turn
    // it into key 0. Both forms of the comparison have to treat such a value alike.
    platform::ValueArray values{Value(), Value::null(), Value(-2), Value(std::int64_t(1) << 40)};
    for (int k = -1; k < 24; ++k) values.emplace_back(k);
    for (const bool circle : {false, true}) {
        Defaults::standard().setBoolForKey(circle, VQCSortKeysInCircleOfFifthKey);
        for (const bool ascending : {false, true})
            for (const Value& a : values)
                for (const Value& b : values)
                    ASSERT_EQ(keyCompare(keyNumberOf(a), keyNumberOf(b), ascending), keyCompare(a, b, ascending))
                        << a.description() << " against " << b.description() << ", circle " << circle << ", ascending " << ascending;
    }
    Defaults::standard().removeObjectForKey(VQCSortKeysInCircleOfFifthKey);
}

TEST(KeyMatchCompareTest, KeysOfOneSignatureMatch)
{
    EXPECT_EQ(keyMatchCompare(Value(6), Value(7)), 0);
    EXPECT_EQ(keyMatchCompare(Value(7), Value(6)), 0);
    // Different signatures follow their numbers here, not the circle: 6 comes before 8, although
    // the circle order above puts 8 well ahead of 6.
    EXPECT_EQ(keyMatchCompare(Value(6), Value(8)), -1);
    EXPECT_EQ(keyMatchCompare(Value(9), Value(6)), 1);
    EXPECT_EQ(circleOfFifthsPosition(-1), -13);
}

}  // namespace
