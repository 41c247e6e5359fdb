/*
 * Checks that sorting by descriptors is stable, goes to the next descriptor only on ties, and
 * honours direction and custom comparators. Small cases spell out the expected order, while large
 * ones use std::stable_sort or a second descriptor as the reference. The random inputs come from
 * fixed seeds, so a failure repeats.
 */
#include "Platform/Foundation/SortDescriptor.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

namespace {

Value row(const char* artist, int year) { return Value(ValueDictionary{{"artist", Value(artist)}, {"year", Value(year)}}); }

// Joins artist and year into one label, such as "a2", so a whole order can be compared at a
// glance.
std::vector<std::string> artistsOf(const ValueArray& rows)
{
    std::vector<std::string> names;
    for (const Value& r : rows) names.push_back(r["artist"].toString() + std::to_string(r["year"].toInt()));
    return names;
}

TEST(SortDescriptorTest, SortsByTheFirstDescriptorThenTheNextAndKeepsTiesInOrder)
{
    const ValueArray rows = {row("b", 1), row("a", 2), row("b", 0), row("a", 1), row("a", 2)};
    const ValueArray byArtist = SortDescriptor::sorted(rows, {SortDescriptor("artist", SortDirection::ascending)});
    // Only the artist counts, so the a rows keep their input order 2, 1, 2 and the b rows theirs,
    // 1 before 0.
    EXPECT_EQ(artistsOf(byArtist), (std::vector<std::string>{"a2", "a1", "a2", "b1", "b0"}));
    const ValueArray both = SortDescriptor::sorted(
        rows, {SortDescriptor("artist", SortDirection::descending), SortDescriptor("year", SortDirection::ascending)});
    EXPECT_EQ(artistsOf(both), (std::vector<std::string>{"b0", "b1", "a1", "a2", "a2"}));
}

TEST(SortDescriptorTest, UsesTheGivenComparatorAndReversesItWhenDescending)
{
    const auto byDistanceFrom5 = [](const Value& a, const Value& b) {
        const int da = std::abs(a.toInt() - 5), db = std::abs(b.toInt() - 5);
        return da < db ? -1 : (da > db ? 1 : 0);
    };
    const ValueArray numbers = {Value(1), Value(5), Value(9), Value(4)};
    // The key "self" sorts by the elements themselves, which are plain numbers here and have no
    // fields.
    const ValueArray near = SortDescriptor::sorted(numbers, {SortDescriptor("self", SortDirection::ascending, byDistanceFrom5)});
    EXPECT_EQ(near, (ValueArray{Value(5), Value(4), Value(1), Value(9)}));
    const ValueArray far = SortDescriptor::sorted(numbers, {SortDescriptor("self", SortDirection::descending, byDistanceFrom5)});
    // The distances from 5 are 4, 0, 4 and 1. Descending turns the comparison round, not the
    // finished list, so 1 and 9, tied at 4, stay in input order.
    EXPECT_EQ(far, (ValueArray{Value(1), Value(9), Value(4), Value(5)}));
}

TEST(SortDescriptorTest, AContradictoryComparatorGivesSomeOrderOfTheSameElements)
{
    std::mt19937 random(7);
    // Returns -1, 0 or 1 whatever the arguments, so asking twice about one pair can give opposite
    // answers. The sort must still end and keep its elements.
    const auto coinToss = [&random](const Value&, const Value&) { return static_cast<int>(random() % 3) - 1; };
    ValueArray numbers;
    for (int i = 0; i < 1000; ++i) numbers.emplace_back(i);
    ValueArray sorted = SortDescriptor::sorted(numbers, {SortDescriptor("self", SortDirection::ascending, coinToss)});
    ASSERT_EQ(sorted.size(), numbers.size());
    // The order itself is arbitrary, so it is sorted back to 0 to 999; equality then shows that no
    // element was lost or doubled.
    std::sort(sorted.begin(), sorted.end(), [](const Value& a, const Value& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(sorted, numbers);
}

TEST(SortDescriptorTest, MatchesAStableSortOnLargeInputs)
{
    std::mt19937 random(3);
    std::vector<int> keys(5000);
    // Only 100 different keys for 5000 places, so ties are plentiful and a sort that is not stable
    // would show.
    for (int& key : keys) key = static_cast<int>(random() % 100);
    // Yields positions rather than values: entry i is the index of the element that belongs in
    // place i.
    const std::vector<std::size_t> order =
        SortDescriptor::stableOrder(keys.size(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::size_t> expected(keys.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    EXPECT_EQ(order, expected);
}

class SortDescriptorDirectionTest : public ::testing::TestWithParam<SortDirection> {};

TEST_P(SortDescriptorDirectionTest, OneKeyOrdersNumbersOfEveryKindByValueKeepingTies)
{
    // Past the insertion-sorted runs, so the merges run too; kinds mixed, values repeating.
    std::mt19937 random(11);
    ValueArray numbers;
    for (int i = 0; i < 3000; ++i) {
        // Gives -50 to 50. Every third number is halved below, so a double made from 10 ties with
        // an integer 5 and ties cross the kinds.
        const int n = static_cast<int>(random() % 101) - 50;
        switch (i % 3) {
        case 0: numbers.emplace_back(n); break;
        case 1: numbers.emplace_back(static_cast<std::int64_t>(n)); break;
        default: numbers.emplace_back(n / 2.0); break;
        }
    }
    const bool ascending = GetParam() == SortDirection::ascending;
    std::vector<std::size_t> expected(numbers.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        // Descending uses > instead of reversing an ascending result, which would also reverse the
        // ties.
        return ascending ? numbers[a].toDouble() < numbers[b].toDouble() : numbers[a].toDouble() > numbers[b].toDouble();
    });
    EXPECT_EQ(SortDescriptor::sortedOrder(numbers, {SortDescriptor("self", GetParam())}), expected);
}

/// Whole numbers read once give the order their values give, in either direction, alone
/// and behind another descriptor: by year read as an integer, then by artist.
TEST_P(SortDescriptorDirectionTest, AnIntegerKeyOrdersAsItsValuesDo)
{
    std::mt19937 random(5);
    ValueArray rows;
    // Years run from 1980 to 2019, so 2000 rows repeat them often under both artists.
    for (int i = 0; i < 2000; ++i) rows.push_back(row(i % 2 ? "b" : "a", static_cast<int>(random() % 40) + 1980));
    const auto readYear = [](const Value& year) noexcept { return year.toInt64(); };
    const auto compareYears = [](std::int64_t a, std::int64_t b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const SortDescriptor byValue("year", GetParam());
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer. The
    // reader fetches each year as an integer and the comparator then works on those integers.
    const SortDescriptor byInteger("year", GetParam(), +readYear, compareYears);
    EXPECT_EQ(SortDescriptor::sortedOrder(rows, {byInteger}), SortDescriptor::sortedOrder(rows, {byValue}));
    const SortDescriptor byArtist("artist", SortDirection::ascending);
    // Behind the artist, the integer key decides only among rows of the same artist.
    EXPECT_EQ(artistsOf(SortDescriptor::sorted(rows, {byArtist, byInteger})), artistsOf(SortDescriptor::sorted(rows, {byArtist, byValue})));
    // compareValues already includes the direction: 1990 against 2000 gives -1 ascending and 1
    // descending.
    EXPECT_EQ(byInteger.compareValues(Value(1990), Value(2000)), GetParam() == SortDirection::ascending ? -1 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SortDescriptorDirectionTest, ::testing::Values(SortDirection::ascending, SortDirection::descending));

}  // namespace
