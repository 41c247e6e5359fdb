/*
 * Checks that values survive writing and reading as XML and binary property lists, that unwritable
 * values and malformed bytes give errors that name the fault, and that file writes keep links,
 * permissions and, on failure, the old content. Tables run through parameterized bodies, often
 * crossed with both formats, and single tests cover what a table cannot state. Input that the
 * writer would not produce comes from helpers: binaryList lays out raw objects with their offset
 * table and trailer, arrayObject encodes containers for it, and others build deep nesting or spoil
 * a finished list. The file tests share a fixture that owns a temporary folder.
 */
#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/PropertyListUID.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using platform::Data;
using platform::Date;
using platform::PropertyList;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using platform::ValueKind;
using Format = PropertyList::Format;
using Bytes = std::vector<std::uint8_t>;

// Ends the names of parameterized tests, where GoogleTest accepts letters, digits and underscores
// but no other characters.
const char* formatName(Format format) { return format == Format::xml ? "Xml" : "Binary"; }

/// Builds a binary property list from raw objects, so tests can state corrupt or hostile
/// structures exactly. References and offsets are `width` bytes wide.
Bytes binaryList(const std::vector<Bytes>& objects, std::size_t width = 1, std::uint64_t top = 0)
{
    Bytes bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const Bytes& object : objects) {
        // Offsets count from the start of the file with its 8-byte header, so the first object
        // lies at 8.
        offsets.push_back(bytes.size());
        bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const std::uint64_t tableOffset = bytes.size();
    // Appends the low `size` bytes of the value, highest first: 0x0105 in two bytes gives 01 05.
    // Higher bytes are dropped silently, so with a width of 1 the offsets must stay below 256.
    auto put = [&bytes](std::uint64_t value, std::size_t size) {
        for (std::size_t i = size; i-- > 0;) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (std::uint64_t offset : offsets) put(offset, width);
    // The trailer takes 32 bytes: six zeros, the width of an offset, the width of a reference, and
    // three 8-byte numbers. Counted from the end, the object count starts at 24, the top object at
    // 16 and the table offset at 8; withTrailerField relies on these distances.
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(static_cast<std::uint8_t>(width));
    bytes.push_back(static_cast<std::uint8_t>(width));
    put(objects.size(), 8);
    put(top, 8);
    put(tableOffset, 8);
    return bytes;
}

/// An array object referring to `children` with references of `width` bytes.
Bytes arrayObject(const std::vector<std::uint64_t>& children, std::size_t width = 1)
{
    // The low four bits of the marker hold the count, so this works for up to 14 children; 15
    // there announces that a separate count follows. Children 1 and 2 with one-byte references
    // give A2 01 02.
    Bytes object{static_cast<std::uint8_t>(0xA0 | children.size())};
    for (std::uint64_t child : children)
        for (std::size_t i = width; i-- > 0;) object.push_back(static_cast<std::uint8_t>(child >> (8 * i)));
    return object;
}

Data dataOf(const Bytes& bytes) { return Data(bytes); }
Data dataOf(const std::string& text) { return Data::fromString(text); }

// Builds the text by hand because the writer refuses nesting beyond the limit. The depth counts
// the arrays, so 2 gives one empty array inside another, and 0 gives a list without a value.
std::string nestedXml(std::size_t depth)
{
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i) xml += "<array>";
    for (std::size_t i = 0; i < depth; ++i) xml += "</array>";
    return xml + "</plist>";
}

Value nestedValue(std::size_t depth)
{
    // The innermost empty array is already level 1, hence the loop adds depth - 1 wrappers and the
    // result matches nestedXml of the same depth. A depth of 0 gives the same value as 1.
    Value value = ValueArray{};
    for (std::size_t i = 1; i < depth; ++i) value = ValueArray{value};
    return value;
}

Value sampleDictionary()
{
    // The date is a whole second, since XML drops fractions; the same dictionary can then be
    // compared after a trip through either format. The list ends with an empty array and an empty
    // dictionary inside a container.
    return ValueDictionary{
        {"name", "Deck A"},
        {"gain", 0.75},
        {"count", 42},
        {"negative", -7},
        {"enabled", true},
        {"bytes", Data(Bytes{0, 1, 2, 255})},
        {"when", Date::fromReferenceDate(86400.0)},
        {"list", ValueArray{1, "two", ValueArray{}, ValueDictionary{}}},
    };
}

// --- Round trips -----------------------------------------------------------------------------

/// Distinct numbers, more than one-byte references can name.
ValueArray manyNumbers(int count)
{
    // The round trip asks for 300, which with the array itself makes 301 objects, while one byte
    // can number 256. The step of 1000 makes the numbers distinct, as equal ones could be stored
    // once and shared.
    ValueArray numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(Value(i * 1000));
    return numbers;
}

struct RoundTripCase {
    const char* name;
    Value value;
    // The kind expected after reading, which may differ from the kind written: an unsigned number
    // that fits into int64 comes back as int64, and a float as float64.
    ValueKind kindRead;
};

// Combine pairs each value with both formats, so the parameter is a tuple that the test body
// unpacks.
class PropertyListRoundTripTest : public ::testing::TestWithParam<std::tuple<RoundTripCase, Format>> {};

TEST_P(PropertyListRoundTripTest, ReadsBackWhatItWrote)
{
    const auto& [testCase, format] = GetParam();
    auto written = PropertyList::write(testCase.value, format);
    // A failed ASSERT leaves the test, so the dereference below does not touch a result that holds
    // an error.
    ASSERT_TRUE(written) << written.error().description();
    auto read = PropertyList::read(*written);
    ASSERT_TRUE(read) << read.error().description();
    // Checked apart from equality, which also holds across number kinds: an unsigned 3000000000
    // equals the int64 that is read back, so the comparison below would not notice a wrong kind.
    EXPECT_EQ(read->kind(), testCase.kindRead);
    EXPECT_EQ(*read, testCase.value) << read->description();
}

// The values sit on the edges of the encodings. Integers step over the limits of one, two and four
// bytes, and 2^63 is the first that no int64 holds. Texts and data of 15 or more units need a
// separate count in the binary form, and 70000 bytes of data push the offset table past what two
// bytes can address. Dates before 2001 are negative. 2.5 is exact as a float, so widening it to a
// double leaves it equal.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertyListRoundTripTest,
    ::testing::Combine(
        ::testing::Values(
            RoundTripCase{"Zero", Value(0), ValueKind::int64},
            RoundTripCase{"MinusOne", Value(-1), ValueKind::int64},
            RoundTripCase{"Int64Min", Value(std::numeric_limits<std::int64_t>::min()), ValueKind::int64},
            RoundTripCase{"Int64Max", Value(std::numeric_limits<std::int64_t>::max()), ValueKind::int64},
            RoundTripCase{"AboveInt64", Value(std::uint64_t{1} << 63), ValueKind::uint64},
            RoundTripCase{"UInt64Max", Value(std::numeric_limits<std::uint64_t>::max()), ValueKind::uint64},
            RoundTripCase{"SmallUnsigned", Value(std::uint64_t{3000000000}), ValueKind::int64},
            RoundTripCase{"Real", Value(0.1), ValueKind::float64},
            RoundTripCase{"HugeReal", Value(-1e300), ValueKind::float64},
            RoundTripCase{"Float32AsReal", Value(2.5f), ValueKind::float64},
            RoundTripCase{"True", Value(true), ValueKind::boolean},
            RoundTripCase{"False", Value(false), ValueKind::boolean},
            RoundTripCase{"EmptyString", Value(""), ValueKind::string},
            RoundTripCase{"Unicode", Value("caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8E\xA7"), ValueKind::string},
            RoundTripCase{"MarkupCharacters", Value("<a & \"b\">"), ValueKind::string},
            RoundTripCase{"Data", Value(Data(Bytes{0, 0, 7, 255})), ValueKind::data},
            RoundTripCase{"LongText", Value("a text longer than fifteen characters"), ValueKind::string},
            RoundTripCase{"LongUnicode", Value("\xF0\x9F\x8E\xA7 longer than fifteen units \xC3\xA9"), ValueKind::string},
            RoundTripCase{"IntegerWidths", Value(ValueArray{255, 256, 65535, 65536, std::int64_t{4294967295},
                                                            std::int64_t{4294967296}}),
                          ValueKind::array},
            RoundTripCase{"ManyObjects", Value(manyNumbers(300)), ValueKind::array},
            RoundTripCase{"DataPastOffsetsOfTwoBytes", Value(Data(Bytes(70000, 9))), ValueKind::data},
            RoundTripCase{"EmptyData", Value(Data()), ValueKind::data},
            RoundTripCase{"Date", Value(Date::fromReferenceDate(600000000.0)), ValueKind::date},
            RoundTripCase{"DateBefore2001", Value(Date::fromReferenceDate(-86400.0 * 365)), ValueKind::date},
            RoundTripCase{"DateAfter2069", Value(Date::fromReferenceDate(4e9)), ValueKind::date},
            RoundTripCase{"EmptyArray", Value(ValueArray{}), ValueKind::array},
            RoundTripCase{"EmptyDictionary", Value(ValueDictionary{}), ValueKind::dictionary},
            RoundTripCase{"Nested", sampleDictionary(), ValueKind::dictionary}),
        ::testing::Values(Format::xml, Format::binary)),
    [](const auto& info) {
        // Joins case and format, as in ZeroXml, so a failure names both; the case names must
        // differ within the table, as GoogleTest wants unique test names.
        return std::string(std::get<0>(info.param).name) + formatName(std::get<1>(info.param));
    });

TEST(PropertyListTest, BinaryBytesDependOnTheValueAlone)
{
    // Equal data in many places, and equal texts: nothing about where their copies lie in
    // memory may change the bytes.
    ValueArray parts;
    // The 5000 parts hold just seven distinct integers, one text and one data value, so the list
    // is full of equal scalars that the writer may share.
    for (int i = 0; i < 5000; ++i)
        parts.push_back(Value(ValueArray{Value(Data::fromString("same")), Value("same"), Value(i % 7)}));
    const Value list(std::move(parts));
    auto first = PropertyList::write(list, Format::binary);
    ASSERT_TRUE(first) << first.error().description();
    auto reread = PropertyList::read(*first);
    ASSERT_TRUE(reread) << reread.error().description();
    EXPECT_EQ(*reread, list);
    // The value read back was built by the reader rather than by the loop above, so the second
    // write starts from an equal value with another past.
    auto second = PropertyList::write(*reread, Format::binary);
    ASSERT_TRUE(second) << second.error().description();
    // Compares bytes, not values: an object order that followed memory addresses would still give
    // equal lists, but would differ here.
    EXPECT_EQ(second->vector(), first->vector());
}

TEST(PropertyListTest, BinaryKeepsFractionsOfDatesOnEitherSideOfTheReferenceDate)
{
    // The library hands dates out rounded, with the sign of a fraction lost; these are the
    // values that show it.
    for (double seconds : {-0.25, -1.5, 0.123456789, 1234.000001}) {
        auto written = PropertyList::write(Value(Date::fromReferenceDate(seconds)), Format::binary);
        ASSERT_TRUE(written);
        auto read = PropertyList::read(*written);
        ASSERT_TRUE(read) << read.error().description();
        // An exact comparison without a tolerance, so a date that is off by one rounding step
        // fails.
        EXPECT_EQ(read->asDate().timeIntervalSinceReferenceDate(), seconds);
    }
}

TEST(PropertyListTest, XmlStoresDatesToTheSecond)
{
    auto written = PropertyList::write(Value(Date::fromReferenceDate(100.75)), Format::xml);
    ASSERT_TRUE(written);
    const std::string text(reinterpret_cast<const char*>(written->bytes()), written->length());
    // 100.75 seconds after the start of 2001 is one minute and 40 seconds with the fraction cut
    // off. Rounding would give 101 seconds and the text 00:01:41.
    EXPECT_NE(text.find("<date>2001-01-01T00:01:40Z</date>"), std::string::npos) << text;
}

TEST(PropertyListTest, XmlRefusesDatesOutsideFourDigitYearsThatBinaryKeeps)
{
    // Dates count seconds from the start of 2001 in UTC. From the start of year 1 to there are
    // 730485 days of 86400 seconds, which gives 63113904000 with a minus sign.
    const double firstSecondOfYear1 = -63113904000.0;
    // From 2001 to the start of year 10000 are 2921574 days, the first moment that needs a
    // five-digit year.
    const double firstSecondOfYear10000 = 252423993600.0;
    // One second before the range, the first second after it, and a date some three billion years
    // away. The binary form must return each of them unchanged.
    for (double seconds : {firstSecondOfYear1 - 1, firstSecondOfYear10000, 1e17}) {
        const Value date = Date::fromReferenceDate(seconds);
        auto xml = PropertyList::write(date, Format::xml);
        ASSERT_FALSE(xml) << seconds;
        EXPECT_NE(xml.error().description().find("years 1 to 9999"), std::string::npos);
        auto binary = PropertyList::write(date, Format::binary);
        ASSERT_TRUE(binary);
        auto read = PropertyList::read(*binary);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, date);
    }
    // The first and the last second that four digits can express, so the range includes both ends.
    // Both are whole seconds, which lets XML return them exactly.
    for (double seconds : {firstSecondOfYear1, firstSecondOfYear10000 - 1}) {
        auto xml = PropertyList::write(Date::fromReferenceDate(seconds), Format::xml);
        ASSERT_TRUE(xml) << seconds;
        auto read = PropertyList::read(*xml);
        ASSERT_TRUE(read) << read.error().description();
        EXPECT_EQ(read->asDate().timeIntervalSinceReferenceDate(), seconds);
    }
}

TEST(PropertyListTest, WritesNegativeIntegersAsSignedInXml)
{
    // One array catches a wrong sign in both directions: -5 taken as unsigned would read
    // 18446744073709551611, and the largest unsigned number taken as signed would read -1.
    auto written = PropertyList::write(Value(ValueArray{-5, std::numeric_limits<std::uint64_t>::max()}), Format::xml);
    ASSERT_TRUE(written);
    const std::string text(reinterpret_cast<const char*>(written->bytes()), written->length());
    EXPECT_NE(text.find("<integer>-5</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<integer>18446744073709551615</integer>"), std::string::npos) << text;
}

TEST(PropertyListTest, ReadsIntegersOthersWroteInXml)
{
    // The smallest int64, then 2^63, which is one more than the largest int64 and so must arrive
    // as uint64, and a number in hexadecimal, where 0x10 is 16.
    auto read = PropertyList::read(dataOf(std::string("<plist version=\"1.0\"><array><integer>-9223372036854775808</integer>"
                                                      "<integer>9223372036854775808</integer><integer>0x10</integer>"
                                                      "</array></plist>")));
    ASSERT_TRUE(read) << read.error().description();
    // Asserted before the indexing below, which needs three elements.
    ASSERT_EQ(read->count(), 3u);
    EXPECT_EQ(read->asArray()[0].kind(), ValueKind::int64);
    EXPECT_EQ(read->asArray()[0].toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(read->asArray()[1].kind(), ValueKind::uint64);
    EXPECT_EQ(read->asArray()[1].toUInt64(), std::uint64_t{1} << 63);
    EXPECT_EQ(read->asArray()[2].toInt64(), 16);
}

TEST(PropertyListTest, TellsTheFormatsApartByTheirFirstBytes)
{
    auto xml = PropertyList::write(sampleDictionary(), Format::xml);
    auto binary = PropertyList::write(sampleDictionary(), Format::binary);
    ASSERT_TRUE(xml && binary);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(xml->bytes()), 5), "<?xml");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(binary->bytes()), 8), "bplist00");
    // Neither call passes a format, so the reader has to choose by the content it is given.
    auto fromXml = PropertyList::read(*xml);
    auto fromBinary = PropertyList::read(*binary);
    ASSERT_TRUE(fromXml && fromBinary);
    EXPECT_EQ(*fromXml, *fromBinary);
}

// --- Values without a property-list form -----------------------------------------------------

struct UnwritableCase {
    const char* name;
    Value value;
    const char* fragment;  // what the error must say
};

class PropertyListUnwritableTest : public ::testing::TestWithParam<std::tuple<UnwritableCase, Format>> {};

TEST_P(PropertyListUnwritableTest, FailsWithAnErrorThatNamesTheFault)
{
    const auto& [testCase, format] = GetParam();
    auto written = PropertyList::write(testCase.value, format);
    ASSERT_FALSE(written);
    // The table states a fragment of the message rather than its whole text, so the wording around
    // it can change without breaking the test.
    EXPECT_NE(written.error().description().find(testCase.fragment), std::string::npos)
        << written.error().description();
}

// A plain struct that gives Boxed some content for which neither list format has a form.
struct Point {
    double x, y;
};

// The zero-byte case passes the length 3, because a string built from the bare literal would end
// at the zero. C3 28 starts a two-byte sequence with a wrong second byte, E2 9C lacks its third
// byte, and FF does not occur in UTF-8 at all. Faults inside an array or in a key must be found as
// well. A UID fails here because the write does not ask to keep UIDs.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertyListUnwritableTest,
    ::testing::Combine(
        ::testing::Values(
            UnwritableCase{"None", Value(), "none"},
            UnwritableCase{"Null", Value::null(), "null"},
            UnwritableCase{"URL", Value(platform::URL::fromString("https://example.org/a")), "url"},
            UnwritableCase{"Object", Value(platform::make<platform::Object>()), "object"},
            UnwritableCase{"Boxed", Value(platform::Boxed::of(Point{1, 2})), "boxed"},
            UnwritableCase{"UIDOutsideArchives", Value(platform::Boxed::of(platform::PropertyListUID{3})), "boxed"},
            UnwritableCase{"NoneInsideArray", Value(ValueArray{1, Value()}), "none"},
            UnwritableCase{"ZeroByteInString", Value(std::string("a\0b", 3)), "zero byte"},
            UnwritableCase{"InvalidUtf8", Value(std::string("\xC3\x28")), "UTF-8"},
            UnwritableCase{"TruncatedUtf8", Value(std::string("ok\xE2\x9C")), "UTF-8"},
            UnwritableCase{"InvalidUtf8Key", Value(ValueDictionary{{"\xFF", 1}}), "UTF-8"},
            UnwritableCase{"NotANumberDate",
                           Value(Date::fromReferenceDate(std::numeric_limits<double>::quiet_NaN())), "not finite"},
            UnwritableCase{"TooDeep", nestedValue(PropertyList::kMaximumDepth + 1), "deeper"}),
        ::testing::Values(Format::xml, Format::binary)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + formatName(std::get<1>(info.param));
    });

// --- UIDs ------------------------------------------------------------------------------------

class PropertyListUIDTest : public ::testing::TestWithParam<Format> {};

TEST_P(PropertyListUIDTest, KeepsUIDsOnlyWhenAsked)
{
    const Value list = ValueArray{Value(platform::Boxed::of(platform::PropertyListUID{7})), "$null"};
    auto written = PropertyList::write(list, GetParam(), PropertyList::UIDs::keep);
    ASSERT_TRUE(written) << written.error().description();

    auto kept = PropertyList::read(*written, PropertyList::UIDs::keep);
    ASSERT_TRUE(kept) << kept.error().description();
    EXPECT_EQ(kept->asArray()[0].unbox<platform::PropertyListUID>(), platform::PropertyListUID{7});

    auto plain = PropertyList::read(*written);
    // The binary format has a marker of its own for a UID, so a plain read has to refuse it rather
    // than return some other value in its place.
    if (GetParam() == Format::binary) {
        ASSERT_FALSE(plain);
        EXPECT_NE(plain.error().description().find("UID"), std::string::npos);
    } else {
        // XML writes a UID as a dictionary, which outside the archive layer is just that.
        ASSERT_TRUE(plain) << plain.error().description();
        EXPECT_EQ(plain->asArray()[0], Value(ValueDictionary{{"CF$UID", 7}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListUIDTest, ::testing::Values(Format::xml, Format::binary),
                         [](const auto& info) { return std::string(formatName(info.param)); });

// --- Texts written by other programs ---------------------------------------------------------

const std::string kReplacement = "\xEF\xBF\xBD";

// Inserts key and text without escaping, so raw bytes reach the reader as they are and callers
// must leave out markup characters. The header declares UTF-8, which makes a lone E9 invalid.
std::string xmlDictionary(const std::string& key, const std::string& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>" + key +
           "</key><string>" + text + "</string></dict></plist>";
}

struct HostileTextCase {
    const char* name;
    Data input;
    Value expected;
};

class PropertyListHostileTextTest : public ::testing::TestWithParam<HostileTextCase> {};

TEST_P(PropertyListHostileTextTest, RepairsTheTextSoThatWhatIsReadCanBeWrittenAgain)
{
    auto read = PropertyList::read(GetParam().input);
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(*read, GetParam().expected);
    // The writer refuses text that is not valid UTF-8. Without the repair on reading, a list could
    // be opened but not saved again, so both formats must take the value and return it unchanged.
    for (Format format : {Format::xml, Format::binary}) {
        auto written = PropertyList::write(*read, format);
        ASSERT_TRUE(written) << written.error().description();
        EXPECT_EQ(*PropertyList::read(*written), GetParam().expected);
    }
}

// Each undecodable byte gets a replacement of its own: the surrogate ED A0 80 turns into three. In
// the binary inputs 0x54 marks an ASCII string of four bytes, of which E9 lies outside ASCII, and
// 0x53 marks one of three bytes, of which the part before the zero remains.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PropertyListHostileTextTest,
    ::testing::Values(
        HostileTextCase{"XmlLatin1String", dataOf(xmlDictionary("DJDeckName", "Caf\xE9")),
                        ValueDictionary{{"DJDeckName", "Caf" + kReplacement}}},
        HostileTextCase{"XmlLatin1Key", dataOf(xmlDictionary("Caf\xE9", "ok")), ValueDictionary{{"Caf" + kReplacement, "ok"}}},
        HostileTextCase{"XmlLoneSurrogate", dataOf(xmlDictionary("k", "a\xED\xA0\x80")),
                        ValueDictionary{{"k", "a" + kReplacement + kReplacement + kReplacement}}},
        HostileTextCase{"BinaryHighByteInAnAsciiString", dataOf(binaryList({{0x54, 'C', 'a', 'f', 0xE9}})),
                        Value("Caf" + kReplacement)},
        // The library ends a text at a zero byte; what is left can be written.
        HostileTextCase{"BinaryZeroByteInAString", dataOf(binaryList({{0x53, 'a', 0x00, 'b'}})), Value("a")}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Malformed input -------------------------------------------------------------------------

struct MalformedCase {
    const char* name;
    Data input;
    const char* fragment;  // what the error must say; empty when any error will do
};

class PropertyListMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(PropertyListMalformedTest, GivesAnErrorAndNoValue)
{
    auto read = PropertyList::read(GetParam().input);
    ASSERT_FALSE(read) << read->description();
    EXPECT_EQ(read.error().domain(), "PropertyList");
    // An empty fragment is found at position 0 of whatever text there is, so such a case accepts
    // any message.
    EXPECT_NE(read.error().description().find(GetParam().fragment), std::string::npos)
        << read.error().description();
}

Bytes deepBinaryList(std::size_t depth)
{
    std::vector<Bytes> objects;
    // Object i refers to object i + 1 alone, and the empty array after the loop ends the chain, so
    // it holds exactly `depth` arrays for a depth of 1 or more. References take four bytes because
    // the 300000 objects of the largest case exceed the 65536 that two bytes can number.
    for (std::size_t i = 0; i + 1 < depth; ++i) objects.push_back(arrayObject({i + 1}, 4));
    objects.push_back(arrayObject({}, 4));
    return binaryList(objects, 4);
}

Bytes sharedContainerBomb(std::size_t levels)
{
    // Each array holds the next one twice: a few hundred bytes that expand to 2^levels copies.
    std::vector<Bytes> objects;
    // With 40 levels the objects take 39 * 3 + 1 = 118 bytes, so one-byte offsets still suffice,
    // while 2^39 paths lead to the last array. The table expects an error about expansion here,
    // not about depth.
    for (std::size_t i = 0; i + 1 < levels; ++i) objects.push_back(arrayObject({i + 1, i + 1}));
    objects.push_back(arrayObject({}));
    return binaryList(objects);
}

// Overwrites one 8-byte number of the trailer, given by its distance from the end: 8 for the table
// offset, 16 for the top object. The distance must be at least 8 and no larger than the list, as
// the indexing is unchecked. The bytes are taken by value, so kValidList stays as it is.
Bytes withTrailerField(Bytes bytes, std::size_t fieldOffsetFromEnd, std::uint64_t value)
{
    // Highest byte first, as in binaryList: 0xFFFFFFFF becomes four zero bytes followed by four of
    // FF.
    for (std::size_t i = 0; i < 8; ++i)
        bytes[bytes.size() - fieldOffsetFromEnd + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    return bytes;
}

Bytes offsetPastTheObjects()
{
    Bytes bytes = binaryList({{0x51, 'a'}});
    // The trailer's 32 bytes and the single offset put that offset at size - 33. The whole list
    // has 43 bytes, so 0xF0, which is 240, points past its end.
    bytes[bytes.size() - 33] = 0xF0;  // the one offset, just before the trailer
    return bytes;
}

// An array of the string "a" and the integer 5. Header 8, objects 7, offsets 3 and trailer 32 make
// 50 bytes.
const Bytes kValidList = binaryList({arrayObject({1, 2}), {0x51, 'a'}, {0x10, 0x05}});

// The raw objects start with a marker byte. 0xAF 0x13 announces an array whose count follows in
// eight bytes, here 2147483647 references that the data cannot hold. 0xD1 1 2 is a dictionary with
// one pair, its key in object 1 and its value in object 2; 0x62 starts a string of two UTF-16
// units, the second one zero. TruncatedBinary drops five bytes, which shifts the trailer fields,
// so it leaves open which check reports the fault.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PropertyListMalformedTest,
    ::testing::Values(
        MalformedCase{"Empty", Data(), "empty"},
        MalformedCase{"RandomBytes", dataOf(Bytes{0x13, 0x37, 0xFE, 0x00, 0x42, 0x99, 0x01}), "not a valid XML"},
        MalformedCase{"MagicOnly", dataOf(std::string("bplist00")), "truncated"},
        MalformedCase{"TruncatedBinary", dataOf(Bytes(kValidList.begin(), kValidList.end() - 5)), ""},
        MalformedCase{"OffsetTableOutOfRange", dataOf(withTrailerField(kValidList, 8, 0xFFFFFFFF)), "offset table"},
        MalformedCase{"TopObjectOutOfRange", dataOf(withTrailerField(kValidList, 16, 9)), "top object"},
        MalformedCase{"ObjectOffsetOutOfRange", dataOf(offsetPastTheObjects()), "lies outside"},
        MalformedCase{"ReferenceOutOfRange", dataOf(binaryList({arrayObject({5})})), "does not exist"},
        MalformedCase{"CountBeyondTheData", dataOf(binaryList({{0xAF, 0x13, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}})),
                      "more references"},
        MalformedCase{"KeyWithZeroByte", dataOf(binaryList({{0xD1, 1, 2}, {0x52, 'a', 0}, {0x10, 1}})), "zero character"},
        MalformedCase{"Utf16KeyWithZeroUnit", dataOf(binaryList({{0xD1, 1, 2}, {0x62, 0, 'a', 0, 0}, {0x10, 1}})),
                      "zero character"},
        MalformedCase{"KeyThatIsNotAString", dataOf(binaryList({{0xD1, 1, 2}, {0x10, 7}, {0x10, 1}})), "not a string"},
        MalformedCase{"Cycle", dataOf(binaryList({arrayObject({1}), arrayObject({0})})), "cycle"},
        MalformedCase{"SelfReference", dataOf(binaryList({arrayObject({0})})), "cycle"},
        MalformedCase{"DeepBinary", dataOf(deepBinaryList(PropertyList::kMaximumDepth + 1)), "deeper"},
        MalformedCase{"DeepBinaryBomb", dataOf(deepBinaryList(300000)), "deeper"},
        MalformedCase{"SharedContainerBomb", dataOf(sharedContainerBomb(40)), "expands"},
        MalformedCase{"DeepXml", dataOf(nestedXml(PropertyList::kMaximumDepth + 1)), "deeper"},
        MalformedCase{"DeepXmlBomb", dataOf(nestedXml(300000)), "deeper"},
        MalformedCase{"NotAPropertyListXml", dataOf(std::string("<html><body>hello</body></html>")), "XML"},
        MalformedCase{"UnterminatedXml", dataOf(std::string("<plist version=\"1.0\"><dict><key>a</key>")), "XML"},
        MalformedCase{"ValueWithoutKeyXml",
                      dataOf(std::string("<plist version=\"1.0\"><dict><string>a</string></dict></plist>")), "XML"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyListTest, ReadsListsNestedToTheLimit)
{
    // The limit is inclusive: this depth is read in both formats, while the malformed table
    // expects one level more to be refused.
    auto xml = PropertyList::read(dataOf(nestedXml(PropertyList::kMaximumDepth)));
    ASSERT_TRUE(xml) << xml.error().description();
    auto binary = PropertyList::read(dataOf(deepBinaryList(PropertyList::kMaximumDepth)));
    ASSERT_TRUE(binary) << binary.error().description();
    EXPECT_EQ(*xml, *binary);
    EXPECT_EQ(*xml, nestedValue(PropertyList::kMaximumDepth));
}

TEST(PropertyListTest, ReadsSharedScalarsOfABinaryList)
{
    // Writers store equal strings once and refer to them from everywhere; that stays readable.
    std::vector<std::uint64_t> references(14, 1);
    // Fourteen references to object 1 are the most that the array's marker byte can count by
    // itself. Object 1 is the string "hi", stored once.
    auto read = PropertyList::read(dataOf(binaryList({arrayObject(references), {0x52, 'h', 'i'}})));
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(*read, Value(ValueArray(14, "hi")));
}

TEST(PropertyListTest, EveryTruncationOfABinaryListFails)
{
    const Bytes valid = binaryList({arrayObject({1, 2}), {0x51, 'a'}, {0x10, 0x05}});
    // Shows that the uncut list is readable, so the failures below come from the cut alone.
    ASSERT_TRUE(PropertyList::read(dataOf(valid)));
    // Tries the lengths 1 to 49 of a 50-byte list; empty input has its own case in the malformed
    // table. The trailer is found from the end, so losing even one byte shifts its fields.
    for (std::size_t length = 1; length < valid.size(); ++length) {
        auto read = PropertyList::read(dataOf(Bytes(valid.begin(), valid.begin() + length)));
        EXPECT_FALSE(read) << "length " << length;
    }
}

TEST(PropertyListTest, SurvivesRandomMutationsOfABinaryList)
{
    auto written = PropertyList::write(sampleDictionary(), Format::binary);
    ASSERT_TRUE(written);
    const Bytes valid = written->vector();
    std::mt19937 random(20240611);  // fixed seed: a failure can be replayed
    std::size_t failures = 0;
    constexpr int kIterations = 3000;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        Bytes mutated = valid;
        // One to four changes. Plain remainders of mt19937 give the same sequence with each
        // standard library, which the standard distributions do not promise, so the seed replays a
        // failure elsewhere too.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int change = 0; change < changes; ++change) {
            const std::size_t at = random() % mutated.size();
            // Sets a random byte, flips a single bit or writes FF, the last of which tends to give
            // large counts, references and offsets.
            switch (random() % 3) {
            case 0: mutated[at] = static_cast<std::uint8_t>(random()); break;
            case 1: mutated[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
            default: mutated[at] = 0xFF; break;
            }
        }
        // About one list in five is also cut, to a length between 0 and one less than its size.
        if (random() % 5 == 0) mutated.resize(random() % mutated.size());
        auto read = PropertyList::read(dataOf(mutated));
        // A successful read is no fault: a changed letter inside a string still leaves a proper
        // list. When the read fails, the error must carry a text.
        if (!read) {
            ++failures;
            EXPECT_FALSE(read.error().description().empty());
        }
    }
    // Most mutations break the list; the point is that none of them crashed the reader.
    EXPECT_GT(failures, 0u);
}

// --- Files -----------------------------------------------------------------------------------

class PropertyListFileTest : public ::testing::Test {
protected:
    // Gives the names directly inside the folder without descending into subfolders. The iterator
    // promises no order, so the tests compare a single name or the count.
    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder)) names.push_back(entry.path().filename());
        return names;
    }

    // Must stay declared before _folder, which is initialized from its path; members are
    // initialized in the order of their declaration.
    qbtest::TemporaryFolder _scratch;
    const std::filesystem::path _folder{_scratch.path()};
};

TEST_F(PropertyListFileTest, WritesAndReadsBothFormats)
{
    // The second round writes binary over the XML file of the first, so it also covers replacing a
    // file by one of the other format.
    for (Format format : {Format::xml, Format::binary}) {
        const std::string path = (_folder / "settings.plist").string();
        ASSERT_TRUE(PropertyList::writeFile(sampleDictionary(), path, format));
        auto read = PropertyList::readFile(path);
        ASSERT_TRUE(read) << read.error().description();
        EXPECT_EQ(*read, sampleDictionary());
    }
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"settings.plist"});  // no temporary left behind
}

TEST_F(PropertyListFileTest, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    const std::string path = (_folder / "list.plist").string();
    ASSERT_TRUE(PropertyList::writeFile(Value(ValueArray{1}), path, Format::xml));
    // Read and write for the owner alone, which differs from the 0644 a new file gets under a
    // common umask such as 022. A replacement that took fresh permissions would then show up
    // below.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(PropertyList::writeFile(Value(ValueArray{2}), path, Format::binary));
    auto read = PropertyList::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Value(ValueArray{2}));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PropertyListFileTest, WritesThroughALinkKeepingTheLink)
{
    std::filesystem::create_directory(_folder / "real");
    const std::string target = (_folder / "real" / "settings.plist").string();
    const std::string link = (_folder / "settings.plist").string();
    ASSERT_TRUE(PropertyList::writeFile(Value(ValueArray{1}), target, Format::binary));
    std::filesystem::create_symlink(target, link);

    ASSERT_TRUE(PropertyList::writeFile(Value(ValueArray{2}), link, Format::binary));

    // Renaming a new file onto the link's path would put a plain file there and leave the target
    // at its old value 1, so the link and the target are both checked.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(*PropertyList::readFile(target), Value(ValueArray{2}));
}

TEST_F(PropertyListFileTest, ANewFileFollowsTheUmask)
{
    const std::string path = (_folder / "new.plist").string();
    // The umask belongs to the whole process. 077 clears the bits of group and others, so a file
    // created with 0666 ends up as 0600.
    const mode_t previous = ::umask(077);
    // The result is kept and asserted after the umask is restored; an ASSERT that left the test
    // earlier would pass 077 on to the tests that follow.
    const auto written = PropertyList::writeFile(Value(ValueArray{}), path, Format::binary);
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PropertyListFileTest, ReadingAFileWithRepairedTextsSaysSoOnce)
{
    const std::string path = (_folder / "other.plist").string();
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is read. E9 and EF start sequences in UTF-8 that the next characters do not continue.
    std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>Caf\xE9</string>"
                           "<string>Na\xEFve</string><string>fine</string></array></plist>";
    // Has to exist before the read, whose log line it is there to catch.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    auto read = PropertyList::readFile(path);
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(*read, Value(ValueArray{"Caf" + kReplacement, "Na" + kReplacement + "ve", "fine"}));
    // One line for the file, although two of its three texts were repaired.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("not valid UTF-8"), std::string::npos) << log.lines()[0];
}

TEST_F(PropertyListFileTest, AValueWithoutAFormLeavesTheOldFileAlone)
{
    const std::string path = (_folder / "list.plist").string();
    ASSERT_TRUE(PropertyList::writeFile(Value(ValueArray{1}), path, Format::xml));
    // The fault lies inside the array, so the value looks writable from outside. The error must
    // still come before the file at the path is changed.
    auto written = PropertyList::writeFile(Value(ValueArray{Value()}), path, Format::xml);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().description().find(path), std::string::npos);
    auto read = PropertyList::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Value(ValueArray{1}));
    // The old file alone: the failed write left no temporary beside it.
    EXPECT_EQ(filesInFolder().size(), 1u);
}

TEST_F(PropertyListFileTest, ReportsAFolderThatDoesNotExist)
{
    // The parent folder is absent as well, so the write has to fail with the path in its message
    // rather than create the folder.
    const std::string path = (_folder / "missing" / "list.plist").string();
    auto written = PropertyList::writeFile(Value(ValueArray{}), path, Format::binary);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().description().find(path), std::string::npos) << written.error().description();
}

TEST_F(PropertyListFileTest, ReadErrorsNameTheFile)
{
    const std::string missing = (_folder / "missing.plist").string();
    auto notThere = PropertyList::readFile(missing);
    ASSERT_FALSE(notThere);
    EXPECT_NE(notThere.error().description().find(missing), std::string::npos);

    // A folder exists but is not a regular file, so it gets a message of its own instead of the
    // one for bad content.
    auto folder = PropertyList::readFile(_folder.string());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().description().find("regular file"), std::string::npos);

    const std::string garbage = (_folder / "garbage.plist").string();
    std::ofstream(garbage) << "not a list";
    // PropertyList::read sees bytes without a path, so readFile has to add the path to a parse
    // error while keeping the reason.
    auto bad = PropertyList::readFile(garbage);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().description().find(garbage), std::string::npos);
    EXPECT_NE(bad.error().description().find("not a valid"), std::string::npos);
}

// A file longer than its kind can be is refused before anything is read or allocated: a sparse
// gigabyte costs neither time nor memory.
TEST_F(PropertyListFileTest, AFileLongerThanItsBoundIsRefusedNamingIt)
{
    const std::string path = (_folder / "list.plist").string();
    ASSERT_TRUE(PropertyList::writeFile(sampleDictionary(), path, Format::xml));
    const auto length = std::filesystem::file_size(path);
    // The bound is inclusive: a file of exactly this length is read, and a bound one byte smaller
    // refuses it.
    EXPECT_TRUE(PropertyList::readFile(path, length));
    const auto longer = PropertyList::readFile(path, length - 1);
    ASSERT_FALSE(longer);
    EXPECT_NE(longer.error().description().find(path), std::string::npos);

    const std::string huge = _scratch.writeSparseFile("huge.plist", std::uint64_t{1} << 30);
    // The file claims 2^30 bytes, one gibibyte, against a bound of 4 * 2^20, which is four
    // mebibytes.
    const auto refused = PropertyList::readFile(huge, std::uint64_t{4} << 20);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().description().find(huge), std::string::npos);
}

}  // namespace
