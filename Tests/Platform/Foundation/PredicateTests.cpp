/*
 * Checks conditions that are built in code and then evaluated against a value. A predicate names a
 * key, reads it from the target object or dictionary, and compares the result with a fixed value;
 * predicates can be joined or negated into new ones. Text searches ignore case and accents, while
 * equality is exact. A small object class supplies the text and number properties being read.
 */
#include "Platform/Foundation/Predicate.h"

#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class Song : public Object {
    QB_OBJECT(Song)
public:
    explicit Song(std::string title = {}, int year = 0) : _title(std::move(title)), _year(year) {}
    std::string title() const { return _title; }
    int year() const { return _year; }

private:
    std::string _title;
    int _year;
};

const ClassInfo& Song::staticClassInfo()
{
    // Registers the two getters under the keys that the predicates name. The registered class name
    // differs from the C++ one.
    static const auto info = ClassInfo::describe<Song>("PredicateTestSong", Object::staticClassInfo())
                                 .readOnly("title", &Song::title)
                                 .readOnly("year", &Song::year);
    return info;
}

struct TextCase {
    const char* name;
    Predicate::Comparison comparison;
    // The text stored in the object; the next field is what the predicate looks for in it.
    const char* title;
    const char* wanted;
    bool matches;
};

class PredicateTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PredicateTextTest, ComparesTextIgnoringCaseAndAccents)
{
    const auto song = make<Song>(GetParam().title);
    const Predicate predicate = Predicate::comparing("title", GetParam().comparison, Value(GetParam().wanted));
    EXPECT_EQ(predicate.evaluate(Value(song)), GetParam().matches);
}

// Both sides are folded before a search, so the accent may be on either one. "Cafe" plus a
// combining accent matches the single-character form, and a sharp s matches "SS". Empty search
// text is contained in anything. "Blue" and "blue" differ under equality, which does no folding.
INSTANTIATE_TEST_SUITE_P(
    Table, PredicateTextTest,
    ::testing::Values(TextCase{"ContainsPlain", Predicate::Comparison::contains, "Blue Monday", "mond", true},
                      TextCase{"ContainsAccentless", Predicate::Comparison::contains, "Caf\u00e9 del Mar", "cafe", true},
                      TextCase{"ContainsAccentedQuery", Predicate::Comparison::contains, "Cafe", "CAF\u00c9", true},
                      TextCase{"ContainsDecomposed", Predicate::Comparison::contains, "Cafe\u0301", "caf\u00e9", true},
                      TextCase{"ContainsSharpS", Predicate::Comparison::contains, "Stra\u00dfe", "STRASSE", true},
                      TextCase{"ContainsMissing", Predicate::Comparison::contains, "Blue Monday", "tuesday", false},
                      TextCase{"ContainsEmpty", Predicate::Comparison::contains, "Blue", "", true},
                      TextCase{"BeginsWith", Predicate::Comparison::beginsWith, "\u00c9t\u00e9", "ete", true},
                      TextCase{"BeginsWithNotInside", Predicate::Comparison::beginsWith, "Blue Monday", "monday", false},
                      TextCase{"EqualIsExact", Predicate::Comparison::equal, "Blue", "blue", false},
                      TextCase{"Equal", Predicate::Comparison::equal, "Blue", "Blue", true}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PredicateTest, JoinsConditionsWithAndOrAndNot)
{
    const auto song = make<Song>("Blue Monday", 1983);
    const Value target(song);
    const Predicate isOld = Predicate::equal("year", Value(1983));
    const Predicate isBlue = Predicate::contains("title", "blue");
    const Predicate isRed = Predicate::contains("title", "red");
    // The title matches "blue" and the year is 1983, so each join below is decided by whether the
    // false "red" condition is part of it.
    EXPECT_TRUE(Predicate::all({isOld, isBlue}).evaluate(target));
    EXPECT_FALSE(Predicate::all({isOld, isRed}).evaluate(target));
    EXPECT_TRUE(Predicate::any({isRed, isOld}).evaluate(target));
    EXPECT_FALSE(Predicate::any({isRed}).evaluate(target));
    EXPECT_TRUE(Predicate::negation(isRed).evaluate(target));
    // With nothing to fail, an empty "all" is true; with nothing to succeed, an empty "any" is
    // false.
    EXPECT_TRUE(Predicate::all({}).evaluate(target));
    EXPECT_FALSE(Predicate::any({}).evaluate(target));
}

TEST(PredicateTest, NumbersCompareByValueAndNonTextNeverContains)
{
    const Value song(make<Song>("", 2001));
    // The property is an integer and the wanted value a floating-point number, yet they are equal
    // as numbers.
    EXPECT_TRUE(Predicate::equal("year", Value(2001.0)).evaluate(song));
    // 2001 written out would contain "20", but a number is not turned into text for a search, so
    // the answer is false.
    EXPECT_FALSE(Predicate::contains("year", "20").evaluate(song));
    // Dictionaries work as targets too, with the key looked up among their entries.
    EXPECT_TRUE(Predicate::equal("name", Value("x")).evaluate(Value(ValueDictionary{{"name", Value("x")}})));
}

TEST(PredicateTest, OutsideTextIsOnlyEverAComparedValue)
{
    // Text that would be syntax in a parsed predicate language stays a literal.
    const Value song(make<Song>("a' OR 1=1"));
    // The quote and the "or" are matched as ordinary characters, and the difference in case is
    // ignored as in any other search.
    EXPECT_TRUE(Predicate::contains("title", "' or 1=1").evaluate(song));
    // Were the text read as an expression that is always true, this would match; as plain text it
    // does not occur in the title.
    EXPECT_FALSE(Predicate::contains("title", "TRUEPREDICATE").evaluate(song));
}

}  // namespace
