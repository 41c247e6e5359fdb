/*
 * Checks how musical keys, held as integers, are ordered either by number or by their place on the
 * circle of fifths. An even number is a major key, the odd number after it is its relative minor,
 * and -1 stands for an unknown key. The table tests pass the order explicitly, while the last test
 * lets the comparison read it from the shared user defaults.
 */
#include "Classes/core/QBKeySignatureComparison.h"

#include "Platform/Foundation/Defaults.h"

#include <gtest/gtest.h>

namespace {

// One pair of keys with the order to compare them in; expected is -1 when a sorts first, 1 when b
// does and 0 for a tie.
struct KeyCase {
    int a;
    int b;
    KeyOrder order;
    int expected;
};

class QBKeySignatureComparisonTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(QBKeySignatureComparisonTest, OrdersKeys)
{
    const auto& c = GetParam();
    EXPECT_EQ(QBKeySignatureComparison::keySignatureCompare(c.a, c.b, c.order), c.expected);
    // Swapping the keys must flip the sign, or a sort using the comparison would have no
    // consistent order. Ties stay 0.
    EXPECT_EQ(QBKeySignatureComparison::keySignatureCompare(c.b, c.a, c.order), -c.expected);
}

// Keys 0, 14 and 4 have places 0, 1 and 2, so 14 comes before 4 on the circle but after it by
// number.
INSTANTIATE_TEST_SUITE_P(Table, QBKeySignatureComparisonTest,
                         ::testing::Values(KeyCase{0, 14, KeyOrder::circleOfFifths, -1},   // C before G
                                           KeyCase{14, 4, KeyOrder::circleOfFifths, -1},   // G before D
                                           KeyCase{0, 1, KeyOrder::circleOfFifths, 0},     // C major beside A minor
                                           KeyCase{-1, 0, KeyOrder::circleOfFifths, -1},   // unknown first
                                           KeyCase{14, 4, KeyOrder::numeric, 1},
                                           KeyCase{7, 7, KeyOrder::numeric, 0},
                                           KeyCase{-1, 0, KeyOrder::numeric, -1}));

TEST(QBKeySignatureComparisonPlaceTest, PlacesEveryMajorKeyOnceAroundTheCircle)
{
    // The place of an unknown key lies below 0, so it sorts ahead of the real keys, whose places
    // run from 0 to 11.
    EXPECT_EQ(QBKeySignatureComparison::circleOfFifthsPlace(-1), -7);
    EXPECT_EQ(QBKeySignatureComparison::circleOfFifthsPlace(14), 1);
    EXPECT_EQ(QBKeySignatureComparison::circleOfFifthsPlace(4), 2);
    // Twelve tonics, places limited to 0–11 and no place seen twice together prove that each place
    // is used once. The two assertions also guard the array index.
    bool seen[12] = {};
    for (int tonic = 0; tonic < 12; ++tonic) {
        const int place = QBKeySignatureComparison::circleOfFifthsPlace(2 * tonic);
        ASSERT_GE(place, 0);
        ASSERT_LT(place, 12);
        EXPECT_FALSE(seen[place]);
        seen[place] = true;
        // The minor key shares its major's place, which is what makes keys 0 and 1 tie.
        EXPECT_EQ(QBKeySignatureComparison::circleOfFifthsPlace(2 * tonic + 1), place);
    }
}

}  // namespace

namespace {

TEST(QBKeySignatureComparisonSettingTest, FollowsTheSortSetting)
{
    // These defaults are shared by the whole process, so the key is removed at the end. The checks
    // use EXPECT, which lets the test reach that removal even after a mismatch.
    platform::Defaults& settings = platform::Defaults::standard();
    settings.setBoolForKey(true, "DJSortKeysInCircleOfFifth");
    EXPECT_EQ(QBKeySignatureComparison::keyOrderSetting(), KeyOrder::circleOfFifths);
    EXPECT_EQ(QBKeySignatureComparison::keySignatureCompare(14, 4), -1);
    settings.setBoolForKey(false, "DJSortKeysInCircleOfFifth");
    EXPECT_EQ(QBKeySignatureComparison::keyOrderSetting(), KeyOrder::numeric);
    EXPECT_EQ(QBKeySignatureComparison::keySignatureCompare(14, 4), 1);
    settings.removeObjectForKey("DJSortKeysInCircleOfFifth");
}

}  // namespace
