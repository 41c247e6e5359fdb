/*
 * Checks the printf-like formatter and the log that uses it: which conversions give which text,
 * how huge widths are kept in bounds, which capture gets a line and how argument text is escaped.
 * Tables of named cases drive the formatting and escaping tests, and LogCapture objects collect
 * the lines that are logged. The same text behaves differently on the two routes: format alone
 * keeps control characters, while log escapes those that its arguments bring.
 */
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

using platform::format;

namespace {
struct FormatCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    std::string (*formatted)();
    std::string expected;
};
// Googletest finds this through argument-dependent lookup and prints the case's name instead of
// the object's raw bytes.
void PrintTo(const FormatCase& formatCase, std::ostream* out) { *out << formatCase.name; }
}  // namespace

class LogFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LogFormatTest, FormatsTheProgramsConversions) { EXPECT_EQ(GetParam().formatted(), GetParam().expected); }

// An unsupported conversion is named in the output and uses up one argument: with %*d|%d and the
// arguments 5 and 42, the 5 goes to the refused %*d and the 42 lands in %d. A conversion left
// without an argument stays in the text as written. A width is a minimum, so 600 letters under %5s
// come out uncut.
INSTANTIATE_TEST_SUITE_P(
    Table, LogFormatTest,
    ::testing::Values(
        FormatCase{"Integers", [] { return format("%d %i %u %x", -7, 8, 9u, 255); }, "-7 8 9 ff"},
        FormatCase{"LengthModifiers", [] { return format("%lu %lld %qi %li %02ld", 1, 2, 3, 4, 5); }, "1 2 3 4 05"},
        FormatCase{"FlagsAndWidth", [] { return format("[%5d][%-4d][%+d]", 42, 42, 42); }, "[   42][42  ][+42]"},
        FormatCase{"Floats", [] { return format("%.3f %3.2f %2.0f %g", 2.5, 1.0, 7.0, 0.25); }, "2.500 1.00  7 0.25"},
        FormatCase{"Strings", [] { return format("%s|%@|%5s|%-3s|", "a", "b", "c", "d"); }, "a|b|    c|d  |"},
        FormatCase{"Percent", [] { return format("100%% %d", 1); }, "100% 1"},
        FormatCase{"MissingArgument", [] { return format("%d and %@", 1); }, "1 and %@"},
        FormatCase{"StarWidth", [] { return format("%*d|%d", 5, 42); }, "(unsupported %*d)|42"},
        FormatCase{"StarPrecision", [] { return format("%.*s|%s", 2, "abc"); }, "(unsupported %.*s)|abc"},
        FormatCase{"LongDouble", [] { return format("%Lf|%d", 1.5, 3); }, "(unsupported %Lf)|3"},
        FormatCase{"WritesNothingThroughN", [] { return format("%n|%d", 1, 2); }, "(unsupported %n)|2"},
        FormatCase{"Positional", [] { return format("%1$d|%d", 1, 2); }, "(unsupported %1$d)|2"},
        FormatCase{"LongTextInAWidth", [] { return format("%5s", std::string(600, 'a')); }, std::string(600, 'a')}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(LogTest, BoundsHugeWidthsAndPrecisions)
{
    const std::string precise = format("%.999999999f", 2.5);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with 2.5000.
    EXPECT_EQ(precise.rfind("2.5000", 0), 0u);
    EXPECT_LE(precise.size(), 200u);
    EXPECT_LE(format("%999999999d", 1).size(), 200u);
    // These numbers have more digits than a 64-bit integer can hold, so reading the width and
    // precision has to cope with overflow too.
    EXPECT_LE(format("%99999999999999999999999.99999999999999999999999f", 1.0).size(), 300u);
    EXPECT_LE(format("%999999999s", "a").size(), 200u);
}

TEST(LogCaptureTest, ACallingThreadCaptureLeavesOtherThreadsLinesToTheSinkBefore)
{
    const platform::LogCapture outer;
    {
        const platform::LogCapture own(platform::LogCapture::Threads::callingOnly);
        platform::log("Warning: mine");
        // Joined at once, so the other thread's line is written before either capture is looked
        // at.
        std::thread([] { platform::log("Warning: a worker's"); }).join();
        EXPECT_EQ(own.lines(), std::vector<std::string>{"Warning: mine"});
    }
    // The inner capture kept the test's own line to itself, so it does not turn up here as well.
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"Warning: a worker's"});
}

namespace {
struct LoggedNameCase {
    const char* name;
    std::string fileName;
    std::string logged;
};
void PrintTo(const LoggedNameCase& loggedCase, std::ostream* out) { *out << loggedCase.name; }
}  // namespace

// A file name goes into the log as the line's argument: whatever it holds, the line stays one
// line, and what it held can still be read from it.
class LoggedNameTest : public ::testing::TestWithParam<LoggedNameCase> {};

TEST_P(LoggedNameTest, ComesOutOnOneLineWithItsControlCharactersEscaped)
{
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    platform::log("Open '%@' from %s", GetParam().fileName, "command line");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front(), "Open '" + GetParam().logged + "' from command line");
}

// The length 22 is given because that text holds a zero byte, where a plain literal would end. Two
// literals are split because a hex escape would otherwise swallow the b or c that follows. Bytes
// that form no UTF-8 are escaped one by one, while valid letters of other scripts pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, LoggedNameTest,
    ::testing::Values(
        LoggedNameCase{"LineFeedForgingALine", "x.wav'\nError: forged", "x.wav'\\nError: forged"},
        LoggedNameCase{"CarriageReturnAndTab", "a\rb\tc.mp3", "a\\rb\\tc.mp3"},
        LoggedNameCase{"OtherControls", std::string("nul\0bell\a esc\x1b[2J del\x7f", 22), "nul\\x00bell\\x07 esc\\x1b[2J del\\x7f"},
        LoggedNameCase{"NextLineAndLineSeparator", "a\xc2\x85" "b\xe2\x80\xa8" "c", "a\\u0085b\\u2028c"},
        LoggedNameCase{"BytesThatAreNotUtf8", "latin1-\xe9t\xe9.wav", "latin1-\\xe9t\\xe9.wav"},
        LoggedNameCase{"OtherScriptsAsTheyAre", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5.flac",
                       "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5.flac"}),
    [](const ::testing::TestParamInfo<LoggedNameCase>& info) { return std::string(info.param.name); });

TEST(LogTest, EscapesOnlyWhatTheArgumentsBringNotTheProgramsOwnText)
{
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // The inner format keeps the line feed between a and b, and log escapes it once when it
    // arrives as an argument. The line feed and tab in log's own format text stay real.
    platform::log("Error: %@\n\tin %@", platform::format("could not read %@", "a\nb"), "c\td");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: could not read a\\nb\n\tin c\\td"});
    // A formatted text that is no log line keeps what it was given.
    EXPECT_EQ(format("%@", "a\nb"), "a\nb");
}
