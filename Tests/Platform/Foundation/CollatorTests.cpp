/*
 * Checks text comparison by locale and options, and where the locale comes from when none is
 * given. A table runs the pairs through compare in both directions and then through sort keys,
 * which must agree. The environment tests clear the collation variables first and restore them
 * afterwards, as they are shared by the whole process.
 */
#include "Platform/Foundation/Collator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// One row: two texts and the exact result of comparing a with b, which is -1, 0 or 1.
struct CollationCase {
    const char* locale;
    platform::Collator::Options options;
    const char* a;
    const char* b;
    int expected;
};

class CollatorTest : public ::testing::TestWithParam<CollationCase> {};

TEST_P(CollatorTest, OrdersAsTheLocaleAndOptionsSay)
{
    const CollationCase& c = GetParam();
    const platform::Collator collator(c.locale, c.options);
    EXPECT_EQ(collator.compare(c.a, c.b), c.expected) << c.a << " / " << c.b << " in " << collator.locale();
    // Swapping the texts must flip the sign, or sorting with the collator would be inconsistent.
    EXPECT_EQ(collator.compare(c.b, c.a), -c.expected);
    if (c.options.forcedOrder) return;  // sort keys leave the forced order out
    // Sort keys are compared as plain bytes, and the result may be any number, so it is reduced to
    // its sign before it is checked.
    const int byKeys = collator.sortKey(c.a).compare(collator.sortKey(c.b));
    EXPECT_EQ(byKeys < 0 ? -1 : (byKeys > 0 ? 1 : 0), c.expected) << "sort keys of " << c.a << " / " << c.b;
}

constexpr platform::Collator::Options kPlain{};
constexpr platform::Collator::Options kCaseless{.ignoreCase = true};
constexpr platform::Collator::Options kNumeric{.numeric = true};
// Case is ignored first, so "x" and "X" tie, and only then does the forced order separate them.
constexpr platform::Collator::Options kForced{.ignoreCase = true, .forcedOrder = true};

// "x10" and "x9" show the numeric option: digit by digit 1 comes before 9, giving -1, but as
// numbers 10 follows 9, giving 1. The unknown locale must still order plain letters instead of
// failing.
INSTANTIATE_TEST_SUITE_P(
    Table, CollatorTest,
    ::testing::Values(CollationCase{"en_US", kPlain, "apple", "Banana", -1},   // letters before case
                      CollationCase{"en_US", kPlain, "abc", "ABC", -1},        // case tells them apart
                      CollationCase{"en_US", kCaseless, "abc", "ABC", 0},
                      CollationCase{"en_US", kCaseless, "\uff41\uff42\uff43", "abc", 0},   // width ignored too
                      CollationCase{"en_US", kCaseless, "cote", "c\u00f4te", -1},         // accents are not
                      CollationCase{"en_US", kPlain, "x10", "x9", -1},
                      CollationCase{"en_US", kNumeric, "x10", "x9", 1},
                      CollationCase{"en_US", kNumeric, "x007", "x7", 0},
                      CollationCase{"en_US", kForced, "x", "X", 1},   // bytes decide: "X" < "x"
                      CollationCase{"de_DE", kPlain, "\u00e4rger", "Zebra", -1},   // "ä" is an "a" in German
                      CollationCase{"sv_SE", kPlain, "\u00e4rger", "Zebra", 1},    // and follows "z" in Swedish
                      CollationCase{"sv_SE.UTF-8", kPlain, "\u00e4rger", "Zebra", 1},
                      CollationCase{"en_US", kPlain, "e\u0301", "\u00e9", 0},   // composed or not, the same letter
                      CollationCase{"no_such_LOCALE", kPlain, "a", "b", -1}));

// Saves the three variables and unsets them, so the machine's own locale cannot affect a test.
class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* variable : kVariables) {
            const char* value = std::getenv(variable);
            // An unset variable is kept as nullopt, apart from one set to an empty text, so
            // TearDown can restore either state.
            _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(variable);
        }
    }
    void TearDown() override
    {
        // The bound is the length of kVariables, and _saved was filled in the same order; a
        // variable added there needs this number raised.
        for (std::size_t i = 0; i < 3; ++i) {
            if (_saved[i]) ::setenv(kVariables[i], _saved[i]->c_str(), 1);
            else ::unsetenv(kVariables[i]);
        }
    }
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::vector<std::optional<std::string>> _saved;
};

// Each step sets a stronger variable over the weaker ones: LC_COLLATE beats LANG, and LC_ALL beats
// both. "C" and "POSIX" give an empty name, and the encoding and the "@" modifier are cut off.
TEST_F(EnvironmentTest, TheCurrentLocaleComesFromTheCollationVariables)
{
    EXPECT_EQ(platform::Collator::currentLocale(), "");
    ::setenv("LANG", "C", 1);
    EXPECT_EQ(platform::Collator::currentLocale(), "");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(platform::Collator::currentLocale(), "de_DE");
    ::setenv("LC_COLLATE", "sv_SE.UTF-8@euro", 1);
    EXPECT_EQ(platform::Collator::currentLocale(), "sv_SE");
    ::setenv("LC_ALL", "POSIX", 1);
    EXPECT_EQ(platform::Collator::currentLocale(), "");

    ::setenv("LC_ALL", "sv_SE.UTF-8", 1);
    // An empty locale makes the collator take the one from the environment, here Swedish.
    const platform::Collator swedish({}, {});
    EXPECT_EQ(swedish.compare("\u00e4rger", "Zebra"), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_COLLATE");
    ::unsetenv("LANG");
    const platform::Collator neutral({}, {});
    EXPECT_EQ(neutral.locale(), "root");
    EXPECT_EQ(neutral.compare("\u00e4rger", "Zebra"), -1);
}

}  // namespace
