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
                                           SortCase{"same", "same", 0}));

}  // namespace
