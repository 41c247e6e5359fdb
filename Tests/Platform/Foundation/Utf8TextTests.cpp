/*
 * Checks finding the first malformed byte of UTF-8 text, repairing such text, and measuring its
 * first character. Each table row gives the expected offset and the repaired text, and the
 * repaired text is then scanned again to show that one pass leaves nothing malformed.
 */
#include "Platform/Foundation/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

using platform::firstInvalidUtf8Offset;
using platform::repairedUtf8;

namespace {

// Has to equal the value firstInvalidUtf8Offset() returns when it finds no fault.
constexpr std::size_t kValid = std::string::npos;
const std::string kReplacement = "\xEF\xBF\xBD";

struct Utf8Case {
    const char* name;
    std::string text;
    std::size_t firstInvalid;
    std::string repaired;
};

}  // namespace

class Utf8TextTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8TextTest, FindsTheFirstFaultAndReplacesEachIllFormedPart)
{
    EXPECT_EQ(firstInvalidUtf8Offset(GetParam().text), GetParam().firstInvalid);
    const std::string repaired = repairedUtf8(GetParam().text);
    EXPECT_EQ(repaired, GetParam().repaired);
    EXPECT_EQ(firstInvalidUtf8Offset(repaired), kValid);
}

// A sequence that starts well and breaks off gives one replacement: E2 82 before "A" becomes a
// single U+FFFD. Where the second byte is already forbidden after the lead, as in E0 80 80, ED A0
// 80 or F4 90 80 80, each byte is replaced separately, giving three, three and four.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8TextTest,
    ::testing::Values(
        Utf8Case{"empty", "", kValid, ""},
        Utf8Case{"ascii", "Deck A", kValid, "Deck A"},
        Utf8Case{"everyLength", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", kValid, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
        Utf8Case{"highestCodePoint", "\xF4\x8F\xBF\xBF", kValid, "\xF4\x8F\xBF\xBF"},
        Utf8Case{"latin1", "Caf\xE9 Nuit", 3, "Caf" + kReplacement + " Nuit"},
        Utf8Case{"strayContinuation", "a\x80z", 1, "a" + kReplacement + "z"},
        Utf8Case{"truncatedAtTheEnd", "ok\xE2\x82", 2, "ok" + kReplacement},
        Utf8Case{"truncatedBeforeAscii", "\xE2\x82" "A", 0, kReplacement + "A"},
        Utf8Case{"overlongSlash", "\xC0\xAF", 0, kReplacement + kReplacement},
        Utf8Case{"overlongThreeBytes", "\xE0\x80\x80", 0, kReplacement + kReplacement + kReplacement},
        Utf8Case{"loneSurrogate", "x\xED\xA0\x80", 1, "x" + kReplacement + kReplacement + kReplacement},
        Utf8Case{"aboveTheLastCodePoint", "\xF4\x90\x80\x80", 0, kReplacement + kReplacement + kReplacement + kReplacement},
        Utf8Case{"invalidLead", "\xFF\xFE", 0, kReplacement + kReplacement}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8FirstCharacterTest, MeasuresTheFirstCharacterOnly)
{
    const struct {
        std::string_view text;
        std::size_t length;
    } cases[] = {{"", 0}, {"abc", 1}, {"\xC3\xA9t\xC3\xA9", 2}, {"\xE2\x82\xAC", 3}, {"\xF0\x9F\x8E\xB5!", 4}, {"\xFF\x41", 1}, {"\xC3", 1}};
    for (const auto& entry : cases) EXPECT_EQ(platform::firstCharacterLength(entry.text), entry.length) << entry.text;
}
