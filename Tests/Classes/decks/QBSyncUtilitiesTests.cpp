/*
 * Checks the search for a beat time by flag, and the selection of the first beat of each bar.
 * Tables of cases feed two parameterised tests, and the single tests cover odd numbers, a long
 * grid and a search over downbeats. The search is tested in two forms, one that returns the time
 * and one that returns the index, and both must agree on whether something was found. Downbeats
 * are also tested in two forms, a copied vector and a strided TimeList over the same beats.
 */
#include "Classes/decks/QBSyncUtilities.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {

using Flag = QBSyncUtilities::Flag;
using TimeList = QBSyncUtilities::TimeList;

const std::vector<double> kFourBeats{0.5, 1.0, 1.5, 2.0};
// NaN would not work as the marker, because the test recognises it with == and NaN equals nothing.
constexpr double kNone = -1234.5;   // an expectation of "no element": the time itself comes back

struct SearchCase {
    const char* label;
    std::vector<double> times;
    double time;
    // Answers for the flags nearest, previous, previous or equal, next, next or equal;
    // kNone where the search finds nothing.
    std::array<double, 5> answers;
};

class QBSyncUtilitiesSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(QBSyncUtilitiesSearchTest, AnswersEachFlag)
{
    const SearchCase& c = GetParam();
    // The answers are looked up by the number cast to Flag, so the enumerators must keep the
    // values 0 to 4 in the order of SearchCase::answers.
    for (int flag = 0; flag < 5; ++flag) {
        const double expected = c.answers[static_cast<std::size_t>(flag)];
        const double found = QBSyncUtilities::nearestTimeInArray(TimeList(c.times), Flag(flag), c.time);
        EXPECT_DOUBLE_EQ(found, expected == kNone ? c.time : expected) << "flag " << flag;
        // The index is found even where the time search hands back its input: for 9.0 against
        // beats ending at 2.0 the expected 9.0 is not kNone, so the index must still be 0 or more.
        const std::int64_t index = QBSyncUtilities::indexOfNearestTimeInArray(TimeList(c.times), Flag(flag), c.time);
        if (expected == kNone) EXPECT_EQ(index, -1) << "flag " << flag;
        else ASSERT_GE(index, 0) << "flag " << flag;
    }
}

// A time close to a beat counts as on it: 1.495 is treated as 1.5, so previous gives 1.0 and next
// gives 2.0, while the "or equal" flags give 1.5.
INSTANTIATE_TEST_SUITE_P(
    Table, QBSyncUtilitiesSearchTest,
    ::testing::Values(
        SearchCase{"between", kFourBeats, 1.2, {1.0, 1.0, 1.0, 1.5, 1.5}},
        SearchCase{"onABeat", kFourBeats, 1.495, {1.5, 1.0, 1.5, 2.0, 1.5}},
        SearchCase{"exactlyOnABeat", kFourBeats, 1.5, {1.5, 1.0, 1.5, 2.0, 1.5}},
        SearchCase{"tieGoesToTheEarlier", kFourBeats, 1.25, {1.0, 1.0, 1.0, 1.5, 1.5}},
        SearchCase{"afterTheLast", kFourBeats, 2.6, {2.0, 2.0, 2.0, kNone, kNone}},
        SearchCase{"onTheLast", kFourBeats, 2.005, {2.0, 1.5, 2.0, kNone, 2.0}},
        SearchCase{"beforeTheFirst", kFourBeats, 0.3, {0.5, kNone, kNone, 0.5, 0.5}},
        SearchCase{"onTheFirst", kFourBeats, 0.5, {0.5, kNone, 0.5, 1.0, 0.5}},
        SearchCase{"atZero", kFourBeats, 0.0, {0.5, kNone, kNone, 0.5, 0.5}},
        SearchCase{"negativeTime", kFourBeats, -3.0, {0.5, kNone, kNone, 0.5, 0.5}},
        SearchCase{"farAwayIsTheTimeItself", kFourBeats, 9.0, {9.0, 9.0, 9.0, kNone, kNone}},
        SearchCase{"empty", {}, 1.0, {kNone, kNone, kNone, kNone, kNone}},
        SearchCase{"oneBeatAtZero", {0.0}, 0.5, {0.0, 0.0, 0.0, kNone, kNone}},
        SearchCase{"everyTimeNegative", {-2.0, -1.0}, 0.5, {-1.0, -1.0, -1.0, kNone, kNone}},
        SearchCase{"unevenlySpaced", {0.1, 0.2, 0.3, 9.0, 9.5}, 9.2, {9.0, 9.0, 9.0, 9.5, 9.5}}),
    [](const auto& info) { return std::string(info.param.label); });

// Comparisons with NaN are false, which can mislead a search by order. No particular answer is
// expected here, only -1 or an index inside the list.
TEST(QBSyncUtilitiesTest, TimesThatAreNotNumbersStayInsideTheList)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& times : {kFourBeats, std::vector<double>{nan, nan}, std::vector<double>{0.0, inf}}) {
        for (const double time : {nan, inf, -inf, 1.0}) {
            for (int flag = 0; flag < 5; ++flag) {
                const std::int64_t index = QBSyncUtilities::indexOfNearestTimeInArray(TimeList(times), Flag(flag), time);
                EXPECT_GE(index, -1);
                EXPECT_LT(index, static_cast<std::int64_t>(times.size()));
            }
        }
    }
}

TEST(QBSyncUtilitiesTest, FindsEveryBeatOfALongEvenGridFromItsEstimate)
{
    std::vector<double> beats;
    for (int i = 0; i < 2000; ++i) beats.push_back(0.25 + i * 0.46875);
    // The offset 0.1 is less than the spacing 0.46875, so beat i stays the previous one, even
    // after the last beat. The exact beat time must give itself for nextOrEqual.
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double between = beats[i] + 0.1;
        ASSERT_EQ(QBSyncUtilities::indexOfNearestTimeInArray(TimeList(beats), Flag::previous, between),
                  static_cast<std::int64_t>(i));
        ASSERT_EQ(QBSyncUtilities::indexOfNearestTimeInArray(TimeList(beats), Flag::nextOrEqual, beats[i]),
                  static_cast<std::int64_t>(i));
    }
}

struct DownBeatCase {
    const char* label;
    std::int64_t start;
    std::int64_t perBar;
    std::vector<double> expected;
};

class QBSyncUtilitiesDownBeatTest : public ::testing::TestWithParam<DownBeatCase> {};

TEST_P(QBSyncUtilitiesDownBeatTest, TakesEveryBarsFirstBeat)
{
    const DownBeatCase& c = GetParam();
    // Each beat equals its own index, so the expected lists can be read as times or as positions.
    const std::vector<double> beats{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(QBSyncUtilities::downBeatsFromArray(beats, c.start, c.perBar), c.expected);
    const TimeList view = TimeList::everyNth(beats, c.start, c.perBar);
    ASSERT_EQ(view.size(), c.expected.size());
    for (std::size_t i = 0; i < view.size(); ++i) EXPECT_EQ(view[i], c.expected[i]);
}

// A start of -3 with 4 beats per bar steps to -3 + 4 = 1, giving 1, 5, 9. A bar length of zero or
// less gives an empty list.
INSTANTIATE_TEST_SUITE_P(Table, QBSyncUtilitiesDownBeatTest,
                         ::testing::Values(DownBeatCase{"fourFour", 1, 4, {1, 5, 9}},
                                           DownBeatCase{"fromTheStart", 0, 3, {0, 3, 6, 9}},
                                           DownBeatCase{"startOnTheLast", 9, 4, {9}},
                                           DownBeatCase{"startPastTheEnd", 10, 4, {}},
                                           DownBeatCase{"negativeStartBeginsAtItsFirstBarInside", -3, 4, {1, 5, 9}},
                                           DownBeatCase{"zeroBeatsPerBar", 0, 0, {}},
                                           DownBeatCase{"negativeBeatsPerBar", 0, -2, {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(QBSyncUtilitiesTest, SearchesDownBeatsInPlace)
{
    const std::vector<double> beats{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
    const TimeList downBeats = TimeList::everyNth(beats, 0, 4);   // 0, 2, 4
    // Over all beats the nearest to 2.9 would be 3.0. The view holds only 0, 2 and 4, so 2.0 wins,
    // 0.9 away against 1.1.
    EXPECT_DOUBLE_EQ(QBSyncUtilities::nearestTimeInArray(downBeats, Flag::nearest, 2.9), 2.0);
    EXPECT_DOUBLE_EQ(QBSyncUtilities::nearestTimeInArray(downBeats, Flag::next, 2.9), 4.0);
    EXPECT_DOUBLE_EQ(QBSyncUtilities::nearestTimeInArray(downBeats, Flag::previous, 2.0), 0.0);
}

}  // namespace
