/*
 * Checks a file-browser style comparison that returns -1, 0 or 1. Each pair is compared in both
 * directions.
 */
#include "Classes/core/QBFinderLikeSorting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SortCase {
    std::string a;
    std::string b;
    int expected;
};

class QBFinderLikeSortingTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(QBFinderLikeSortingTest, OrdersLikeAFileBrowser)
{
    const auto& c = GetParam();
    EXPECT_EQ(QBFinderLikeSorting::finderLikeCompare(c.a, c.b), c.expected);
    // Swapping the arguments must flip the sign, which a sort relies on for a consistent order;
    // equal strings give 0 both ways.
    EXPECT_EQ(QBFinderLikeSorting::finderLikeCompare(c.b, c.a), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, QBFinderLikeSortingTest,
                         ::testing::Values(SortCase{"Track 2", "Track 10", -1},
                                           SortCase{"track 2", "Track 10", -1},
                                           SortCase{"abc", "ABD", -1},
                                           SortCase{"Mix", "mix", -1},          // forced order, never equal
                                           SortCase{"a7", "a007", 1},           // same number, fixed order
                                           SortCase{"a99999999999999999999999", "a100000000000000000000000", -1},
                                           SortCase{"Set", "Set 1", -1},
                                           SortCase{"", "a", -1},
                                           SortCase{"same", "same", 0},
                                           SortCase{"e", "\u00e9", -1},              // accents kept apart
                                           SortCase{"\u00e9t\u00e9", "ete 2", -1},  // but only after the letters
                                           SortCase{"\u00c9mile", "emile 1", -1},
                                           SortCase{"r\u00e9sum\u00e9", "resume", 1},
                                           SortCase{"\uff21\uff22 2", "ab 10", -1},  // full-width letters read as letters
                                           SortCase{"Track \uff12", "Track 10", -1},  // and full-width digits as digits
                                           SortCase{"10 Essentials", "9 Loops", 1},
                                           SortCase{"bad \xff", "bad \xfe", 1}));  // ill-formed bytes still ordered

}  // namespace
