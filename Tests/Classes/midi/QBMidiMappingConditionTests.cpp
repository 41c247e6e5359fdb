/*
 * Checks how condition texts over numbered modifiers are parsed and then evaluated against a
 * modifier state. One table pairs texts with a state and the expected answer, and a second holds
 * texts that parsing has to refuse with a non-empty description. A parse gives either a condition
 * or an error, so both table tests settle which one it is with an ASSERT before they touch the
 * content.
 */
#include "Classes/midi/QBMidiMappingCondition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ConditionCase {
    std::string text;
    // Positions count from modifier1, so {0, 3} gives modifier2 the value 3. Modifiers past the
    // end read as 0, which is why "modifier1 =< 0" holds for an empty state.
    QBMidiMappingCondition::ModifierState state;
    bool holds;
};

class QBMidiMappingConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(QBMidiMappingConditionTest, EvaluatesOverTheModifierState)
{
    const auto condition = QBMidiMappingCondition::parse(GetParam().text);
    ASSERT_TRUE(condition) << condition.error().description();
    EXPECT_EQ(condition->evaluate(GetParam().state), GetParam().holds) << GetParam().text;
}

// AND binds tighter than OR: with {1, 0, 0} the unbracketed text is 1 || (0 AND 0) and holds,
// while the bracketed one is (1 || 0) and 0 and fails. A bare modifier4 counts as true when it is
// not 0.
INSTANTIATE_TEST_SUITE_P(
    Conditions, QBMidiMappingConditionTest,
    ::testing::Values(ConditionCase{"modifier1 == 1", {1}, true}, ConditionCase{"modifier1 = 1", {0}, false},
                      ConditionCase{"modifier2 != 0", {0, 3}, true}, ConditionCase{"modifier2 <> 3", {0, 3}, false},
                      ConditionCase{"modifier9 >= 2 AND modifier9 < 4", {0, 0, 0, 0, 0, 0, 0, 0, 3}, true},
                      ConditionCase{"modifier1 > 0 && modifier2 <= -1", {1, 0}, false},
                      ConditionCase{"modifier1 == 1 OR modifier2 == 1", {0, 1}, true},
                      ConditionCase{"modifier1 == 1 || modifier2 == 1 AND modifier3 == 1", {1, 0, 0}, true},
                      ConditionCase{"(modifier1 == 1 || modifier2 == 1) and modifier3 == 1", {1, 0, 0}, false},
                      ConditionCase{"NOT modifier1 == 1", {1}, false}, ConditionCase{"!(modifier1 == 0)", {2}, true},
                      ConditionCase{"modifier4", {0, 0, 0, 5}, true}, ConditionCase{"not modifier4", {0, 0, 0, 5}, false},
                      ConditionCase{"1 == modifier1", {1}, true}, ConditionCase{"TRUEPREDICATE", {}, true},
                      ConditionCase{"falsepredicate OR modifier1 =< 0", {}, true}));

class QBMidiMappingConditionErrorTest : public ::testing::TestWithParam<std::string> {};

TEST_P(QBMidiMappingConditionErrorTest, RefusesWhatIsNotACondition)
{
    const auto condition = QBMidiMappingCondition::parse(GetParam());
    ASSERT_FALSE(condition) << GetParam();
    EXPECT_FALSE(condition.error().description().empty());
}

// A lone modifier is a condition, but the lone number 3 is not. The long run of nines does not fit
// a 64-bit integer. The last two texts hold a valid modifier1, so it is the 40 levels of brackets
// and the 2000 leading spaces that get them refused.
INSTANTIATE_TEST_SUITE_P(Texts, QBMidiMappingConditionErrorTest,
                         ::testing::Values("", "   ", "modifier0 == 1", "modifier10 == 1", "shift == 1", "modifier1 ==",
                                           "(modifier1 == 1", "modifier1 == 1)", "FUNCTION(modifier1, 'exit')", "modifier1 == 'a'",
                                           "self.valueForKey", "modifier1 == 99999999999999999999", "3", "modifier1 == 1 modifier2",
                                           std::string(40, '(') + "modifier1" + std::string(40, ')'), std::string(2000, ' ') + "modifier1"));

TEST(QBMidiMappingConditionAlwaysTest, TheFallbackAlwaysHolds)
{
    EXPECT_TRUE(QBMidiMappingCondition::alwaysTrue().evaluate({}));
    EXPECT_TRUE(QBMidiMappingCondition::alwaysTrue().evaluate({1, 2, 3}));
}

}  // namespace
