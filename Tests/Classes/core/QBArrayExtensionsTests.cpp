/*
 * Checks moving one element within a three-element list, each case running on a fresh copy and
 * comparing the whole list afterwards.
 */
#include "Classes/core/QBArrayExtensions.h"

#include <gtest/gtest.h>

namespace {

struct MoveCase {
    std::size_t from;
    std::size_t to;
    platform::ValueArray expected;
};

class QBArrayExtensionsTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(QBArrayExtensionsTest, MovesOneElement)
{
    platform::ValueArray list{"a", "b", "c"};
    QBArrayExtensions::moveObjectFromIndexToIndex(list, GetParam().from, GetParam().to);
    EXPECT_EQ(list, GetParam().expected);
}

// The target index counts after the element is taken out: moving 0 to 2 leaves b, c and then puts
// a at 2. A missing source leaves the list unchanged.
INSTANTIATE_TEST_SUITE_P(Table, QBArrayExtensionsTest,
                         ::testing::Values(MoveCase{0, 5, {"b", "c", "a"}},   // past the end: appended
                                           MoveCase{0, 2, {"b", "c", "a"}},
                                           MoveCase{2, 0, {"c", "a", "b"}},
                                           MoveCase{0, 1, {"b", "a", "c"}},
                                           MoveCase{1, 1, {"a", "b", "c"}},
                                           MoveCase{3, 0, {"a", "b", "c"}}));   // no such element

}  // namespace
