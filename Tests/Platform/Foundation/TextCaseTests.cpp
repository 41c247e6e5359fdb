/*
 * Compares uppercased UTF-8 text with a table of expected bytes, and checks separately what
 * becomes of a malformed byte.
 */
#include "Platform/Foundation/TextCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CaseCase {
    const char* text;
    const char* upper;
};

class TextCaseTest : public ::testing::TestWithParam<CaseCase> {};

TEST_P(TextCaseTest, CapitalisesByTheUnicodeRules)
{
    EXPECT_EQ(platform::uppercaseString(GetParam().text), GetParam().upper);
}

// The literals are split because a \x escape takes in each hex digit that follows: without the
// split, the c of "cho" would join \xA9. The ß row shows one character growing into two letters.
INSTANTIATE_TEST_SUITE_P(Table, TextCaseTest,
                         ::testing::Values(CaseCase{"", ""}, CaseCase{"Bit Crusher 2", "BIT CRUSHER 2"},
                                           CaseCase{"\xC3\xA9" "cho", "\xC3\x89" "CHO"},          // é
                                           CaseCase{"Stra\xC3\x9F" "e", "STRASSE"},               // ß
                                           CaseCase{"\xD1\x8D\xD1\x85\xD0\xBE", "\xD0\xAD\xD0\xA5\xD0\x9E"},  // эхо
                                           CaseCase{"ALREADY", "ALREADY"}));

TEST(TextCaseTest, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(platform::uppercaseString("a\xFF" "b"), "A\xEF\xBF\xBD" "B");
}

}  // namespace
