/*
 * Drives ArchiveReader with three kinds of input: archives fresh from ArchiveWriter, object tables
 * laid out by hand, and valid archives damaged by a repeatable random sequence. Hand-made tables
 * pass through handMadeArchive, which keeps UIDs when it serializes, so an entry built with uid()
 * reaches the reader as a real reference into "$objects". Plain values are read with
 * unarchiveValue, while objects go through unarchiveObject with a list of allowed class names.
 * Refusals are mostly checked by a fragment of the error description, so rewording an error in the
 * reader can fail tests here.
 */
#include "Platform/Foundation/ArchiveReader.h"

#include "Support/ArchivedTrack.h"
#include "Support/TestModel.h"

#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using platform::ArchiveReader;
using platform::ArchiveWriter;
using platform::Data;
using platform::PropertyList;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using qbtest::ArchivedArtist;
using qbtest::ArchivedTrack;
using Format = PropertyList::Format;

// Both names are needed to read a track that has an artist, because each class the archive uses
// for an object must be listed, not just the class of the root.
const std::vector<std::string> kTrackClasses{"ArchivedTrack", "ArchivedArtist"};

// The index is a position in "$objects". The tables below put "$null" at 0, so uid(0) would be the
// null reference and the first useful entry is uid(1).
Value uid(std::uint64_t index) { return Value(platform::Boxed::of(platform::PropertyListUID{index})); }

// The class chain holds just the name and NSObject, also for names such as NSMutableArray, so the
// reader cannot find NSArray in the chain and has to know the mutable name itself.
Value classEntry(const char* name) { return ValueDictionary{{"$classname", name}, {"$classes", ValueArray{name, "NSObject"}}}; }

/// An archive assembled by hand from its object table, as another writer would store it.
Data handMadeArchive(ValueArray objects, Value root = uid(1), Format format = Format::binary)
{
    // The root defaults to uid(1), the entry right after "$null". It is a Value rather than an
    // index so that a test can store something that is no reference at all.
    const Value top = ValueDictionary{{"$archiver", "NSKeyedArchiver"},
                                      {"$version", 100000},
                                      {"$top", ValueDictionary{{"root", root}}},
                                      {"$objects", std::move(objects)}};
    // A failed write marks the running test as failed but does not stop it; the caller then goes
    // on with empty data.
    auto written = PropertyList::write(top, format, PropertyList::UIDs::keep);
    EXPECT_TRUE(written) << written.error().description();
    return written ? *written : Data();
}

// Builds a small sound archive and drops one top-level entry, so that the missing entry is the
// single fault the reader can meet.
Data listWithout(std::string_view key)
{
    ValueDictionary top{{"$archiver", "NSKeyedArchiver"},
                        {"$version", 100000},
                        {"$top", ValueDictionary{{"root", uid(1)}}},
                        {"$objects", ValueArray{"$null", "text"}}};
    // The key must be one of the four above, since erasing the end iterator that find gives for an
    // unknown key is undefined.
    top.erase(top.find(key));
    return *PropertyList::write(Value(top), Format::binary, PropertyList::UIDs::keep);
}

// --- Values ----------------------------------------------------------------------------------

struct ValueCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and must differ from the other cases.
    const char* name;
    Value value;
};

// Each parameter pairs one value with one format. Combine below crosses 13 values with 2 formats,
// which gives 26 tests.
class ArchiveReaderValueTest : public ::testing::TestWithParam<std::tuple<ValueCase, Format>> {};

// A round trip has to keep both the kind and the content. The kind is checked on its own so that a
// value which merely compares equal after a change of kind is still caught.
TEST_P(ArchiveReaderValueTest, ReadsBackTheValueThatWasArchived)
{
    const auto& [testCase, format] = GetParam();
    auto archive = ArchiveWriter::archive(testCase.value, format);
    ASSERT_TRUE(archive) << archive.error().description();
    auto read = ArchiveReader::unarchiveValue(*archive);
    ASSERT_TRUE(read) << read.error().description();
    // A 32-bit integer is expected back as a 64-bit one: the stored number does not say how wide
    // it was. The other kinds must return unchanged.
    EXPECT_EQ(read->kind(), testCase.value.kind() == platform::ValueKind::int32 ? platform::ValueKind::int64
                                                                                 : testCase.value.kind());
    // Equality has to hold across integer widths here, as the value read may be 64 bits wide where
    // the original had 32.
    EXPECT_EQ(*read, testCase.value) << read->description();
}

// The string "$null" has the same text as entry 0 of the table, yet must come back as a string and
// not as a missing value. The two integer limits sit at opposite ends: the lowest signed 64-bit
// number, and an unsigned one too large for any signed 64-bit integer. In "Nested", the key "$key"
// must return as it was, because dictionary keys are stored as strings of their own and do not
// share a dictionary with "$class".
INSTANTIATE_TEST_SUITE_P(
    Values, ArchiveReaderValueTest,
    ::testing::Combine(
        ::testing::Values(
            ValueCase{"String", Value("caf\xC3\xA9")},
            ValueCase{"NullString", Value("$null")},
            ValueCase{"Integer", Value(42)},
            ValueCase{"Negative", Value(std::numeric_limits<std::int64_t>::min())},
            ValueCase{"Unsigned", Value(std::numeric_limits<std::uint64_t>::max())},
            ValueCase{"Real", Value(-0.125)},
            ValueCase{"Boolean", Value(true)},
            ValueCase{"Data", Value(Data(std::vector<std::uint8_t>{0, 1, 2}))},
            ValueCase{"Date", Value(platform::Date::fromReferenceDate(-12.5))},
            ValueCase{"URL", Value(platform::URL::fromString("https://example.org/x"))},
            ValueCase{"EmptyArray", Value(ValueArray{})},
            ValueCase{"ArrayWithNullAndNone", Value(ValueArray{Value::null(), Value(), "x"})},
            ValueCase{"Nested", Value(ValueDictionary{{"a", ValueArray{1, ValueDictionary{{"b", "c"}}}},
                                                      {"$key", "escaped only in objects"},
                                                      {"same", "x"},
                                                      {"again", "x"}})}),
        ::testing::Values(Format::binary, Format::xml)),
    [](const auto& info) {
        // The format has to be in the name, as each value occurs twice: "String" becomes
        // "StringXml" and "StringBinary".
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Format::xml ? "Xml" : "Binary");
    });

TEST(ArchiveReaderTest, ReadsTheMutableFormsOtherWritersStore)
{
    // Entry 1 is the root dictionary, with its key at 3 and its value at 4. Entry 4 is an array of
    // entries 6 and 8, a string and a data object wrapped in dictionaries with a class instead of
    // lying in the table as they are. Inserting an entry shifts the later ones, so the uid()
    // numbers must be changed with it.
    const Data archive = handMadeArchive({
        "$null",
        ValueDictionary{{"$class", uid(2)}, {"NS.keys", ValueArray{uid(3)}}, {"NS.objects", ValueArray{uid(4)}}},
        classEntry("NSMutableDictionary"),
        "names",
        ValueDictionary{{"$class", uid(5)}, {"NS.objects", ValueArray{uid(6), uid(8)}}},
        classEntry("NSMutableArray"),
        ValueDictionary{{"$class", uid(7)}, {"NS.string", "mutable"}},
        classEntry("NSMutableString"),
        ValueDictionary{{"$class", uid(9)}, {"NS.data", Data::fromString("raw")}},
        classEntry("NSMutableData"),
    });
    auto read = ArchiveReader::unarchiveValue(archive);
    ASSERT_TRUE(read) << read.error().description();
    // The wrappers are gone from the result: a mutable string or data object reads as the plain
    // value it holds.
    EXPECT_EQ(*read, Value(ValueDictionary{{"names", ValueArray{"mutable", Data::fromString("raw")}}}));
}

// --- Objects ---------------------------------------------------------------------------------

class ArchiveReaderObjectTest : public ::testing::TestWithParam<Format> {};

// Follows one artist through three routes, a field, a nested track's field and an element of a
// value array, and expects the same object at the end of each.
TEST_P(ArchiveReaderObjectTest, ReadsBackNestedObjectsAndKeepsSharedOnesShared)
{
    auto artist = platform::make<ArchivedArtist>();
    artist->name = "The Examples";
    // Needs more than 32 bits, so a reader that narrowed the number would change it. The file size
    // below does the same for a positive number, being above 4294967296.
    artist->identifier = -9000000000;
    auto first = platform::make<ArchivedTrack>();
    first->title = "Night Drive";
    // This number, the gain of 0.5 and the date of 700000000.25 are exact in binary, which is why
    // they can be compared with plain equality after the trip.
    first->tempo = 124.5;
    first->rating = -3;
    first->fileSize = 5000000000;
    first->gain = 0.5f;
    first->loved = true;
    first->artwork = Data::fromString("png");
    first->added = platform::Date::fromReferenceDate(700000000.25);
    first->tags = ValueArray{"house", 128, artist};  // the artist again, inside a value
    first->artist = artist;
    first->related = platform::make<ArchivedTrack>();
    first->related->title = "Morning";
    first->related->artist = artist;

    auto archive = ArchiveWriter::archive(*first, GetParam());
    ASSERT_TRUE(archive) << archive.error().description();
    auto read = ArchiveReader::unarchiveObject(*archive, kTrackClasses);
    ASSERT_TRUE(read) << read.error().description();
    // The reader returns the root under a general object type, so the track has to be recovered
    // with a checked cast before its fields can be read.
    auto track = platform::dynamicRefCast<ArchivedTrack>(*read);
    ASSERT_TRUE(track);

    EXPECT_EQ(track->title, "Night Drive");
    EXPECT_EQ(track->tempo, 124.5);
    EXPECT_EQ(track->rating, -3);
    EXPECT_EQ(track->fileSize, 5000000000);
    EXPECT_EQ(track->gain, 0.5f);
    EXPECT_TRUE(track->loved);
    EXPECT_EQ(track->artwork, Data::fromString("png"));
    EXPECT_EQ(track->added.timeIntervalSinceReferenceDate(), 700000000.25);
    ASSERT_TRUE(track->artist);
    EXPECT_EQ(track->artist->name, "The Examples");
    EXPECT_EQ(track->artist->identifier, -9000000000);
    ASSERT_TRUE(track->related);
    EXPECT_EQ(track->related->title, "Morning");
    // The inner track was never given a related one, and the null reference stored for it must end
    // the chain here.
    EXPECT_FALSE(track->related->related);
    // One artist, decoded once, wherever the archive refers to it.
    EXPECT_EQ(track->related->artist.get(), track->artist.get());
    // Stops the test on a wrong count, since the lines below index the array directly.
    ASSERT_EQ(track->tags.count(), 3u);
    EXPECT_EQ(track->tags.asArray()[0], Value("house"));
    // Compares addresses, not content: a second artist decoded for the value array would have
    // equal fields but fail here.
    EXPECT_EQ(track->tags.asArray()[2].asObject(), track->artist.get());
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveReaderObjectTest, ::testing::Values(Format::binary, Format::xml),
                         [](const auto& info) { return std::string(info.param == Format::xml ? "Xml" : "Binary"); });

// The entry holds a title and nothing else. The title cannot be left out as well, because a track
// refuses to decode without one; the other keys are optional and must leave the defaults in place.
TEST(ArchiveReaderTest, ReadsAbsentKeysAsDefaults)
{
    const Data archive = handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}, {"title", uid(3)}},
                                          classEntry("ArchivedTrack"), "Only a title"});
    auto read = ArchiveReader::unarchiveObject(archive, kTrackClasses);
    ASSERT_TRUE(read) << read.error().description();
    auto track = platform::dynamicRefCast<ArchivedTrack>(*read);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->title, "Only a title");
    EXPECT_EQ(track->rating, 0);
    EXPECT_TRUE(track->artwork.empty());
    EXPECT_TRUE(track->tags.isNone());
    EXPECT_FALSE(track->artist);
}

// --- Allow-list ------------------------------------------------------------------------------

TEST(ArchiveReaderTest, RefusesAClassThatIsNotAllowedAndMakesNothing)
{
    // The root's class will be allowed and the artist's will not, which puts the fault one level
    // below the root.
    auto track = platform::make<ArchivedTrack>();
    track->title = "Allowed";
    track->artist = platform::make<ArchivedArtist>();
    auto archive = ArchiveWriter::archive(*track);
    ASSERT_TRUE(archive);

    // Counted after the source track was made, since making it may raise the counter too. Any
    // later change would come from the reader.
    const int madeBefore = ArchivedTrack::instancesMade.load();
    auto read = ArchiveReader::unarchiveObject(*archive, {"ArchivedTrack"});  // the artist is not allowed
    ASSERT_FALSE(read);
    // The quotes are part of the search, so the error has to name the refused class itself.
    EXPECT_NE(read.error().description().find("\"ArchivedArtist\""), std::string::npos) << read.error().description();
    EXPECT_NE(read.error().description().find("not allowed"), std::string::npos);
    EXPECT_EQ(ArchivedTrack::instancesMade.load(), madeBefore);  // not even the allowed root was made
}

// Being on the list permits a class but does not make it known: a name for which no class exists
// must still be refused, and the error must name it.
TEST(ArchiveReaderTest, RefusesAnUnknownClassEvenWhenListed)
{
    const Data archive = handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}}, classEntry("NoSuchClass")});
    auto read = ArchiveReader::unarchiveObject(archive, {"NoSuchClass"});
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().description().find("\"NoSuchClass\""), std::string::npos);
}

// Unlike the unknown name above, this class exists, but its objects have no decoding. The distinct
// message tells the two faults apart.
TEST(ArchiveReaderTest, RefusesAnAllowedClassThatCannotBeDecoded)
{
    const Data archive = handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}}, classEntry("TestSong")});
    auto read = ArchiveReader::unarchiveObject(archive, {"TestSong"});
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().description().find("cannot be made from an archive"), std::string::npos)
        << read.error().description();
}

// Both tracks are of an allowed class and have a title, so each could be decoded by itself. What
// must fail is the type of the object found under "artist", and the error has to name that key.
TEST(ArchiveReaderTest, RefusesAnObjectOfAnotherClassWhereOneClassIsExpected)
{
    // The track's "artist" refers to a track.
    const Data archive = handMadeArchive({"$null",
                                          ValueDictionary{{"$class", uid(2)}, {"title", uid(3)}, {"artist", uid(4)}},
                                          classEntry("ArchivedTrack"), "Outer",
                                          ValueDictionary{{"$class", uid(2)}, {"title", uid(3)}}});
    auto read = ArchiveReader::unarchiveObject(archive, kTrackClasses);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().description().find("\"artist\""), std::string::npos) << read.error().description();
}

// The entry has no title, so the track's own decoding fails. Its message must still be found in
// the error the caller gets, rather than being replaced by a general one.
TEST(ArchiveReaderTest, PassesOnTheErrorOfAnObjectThatRefusesToDecode)
{
    const Data archive = handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}}, classEntry("ArchivedTrack")});
    auto read = ArchiveReader::unarchiveObject(archive, kTrackClasses);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().description().find("a track needs a title"), std::string::npos)
        << read.error().description();
}

// The archive is valid and unarchiveValue could read it; only the demand for an object as root
// makes it fail.
TEST(ArchiveReaderTest, RefusesARootThatIsNotAnObject)
{
    auto archive = ArchiveWriter::archive(Value("just text"));
    ASSERT_TRUE(archive);
    auto read = ArchiveReader::unarchiveObject(*archive, kTrackClasses);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().description().find("not an object"), std::string::npos);
}

// --- Malformed archives ----------------------------------------------------------------------

struct MalformedCase {
    const char* name;
    Data archive;
    // Text that the error description must contain. It ties each case to its own fault, so that a
    // refusal for some other reason does not pass.
    const char* fragment;
};

// Cases differ only in their data, so a new kind of damage needs a new entry in the list below and
// no new test body.
class ArchiveReaderMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// The track classes are allowed although a value is read, so that cases built on tracks get past
// the allow-list and fail for the fault they were made for.
TEST_P(ArchiveReaderMalformedTest, GivesAnErrorAndNoValue)
{
    auto read = ArchiveReader::unarchiveValue(GetParam().archive, kTrackClasses);
    ASSERT_FALSE(read) << read->description();
    // Holds for every case, including bytes that are no property list at all: the reader reports
    // such a failure under its own domain.
    EXPECT_EQ(read.error().domain(), "KeyedArchive");
    EXPECT_NE(read.error().description().find(GetParam().fragment), std::string::npos) << read.error().description();
}

// Makes a table of nested arrays, each holding the next, with an empty one at the end. For a
// length of 3, entry 2 holds entry 3, which holds entry 4, which is empty. The length must be at
// least 1, or the root reference uid(2) points past the table.
Data chainOfArrays(std::size_t length)
{
    ValueArray objects{"$null"};
    objects.push_back(classEntry("NSArray"));
    for (std::size_t i = 0; i < length; ++i) {
        // Taken before the push: with n entries in the table this array becomes entry n, so the
        // one it holds will be entry n + 1.
        const std::uint64_t next = objects.size() + 1;
        objects.push_back(ValueDictionary{{"$class", uid(1)}, {"NS.objects", i + 1 < length ? ValueArray{uid(next)} : ValueArray{}}});
    }
    return handMadeArchive(std::move(objects), uid(2));
}

// With 3 levels, entry 2 holds entry 3 twice and entry 3 holds the empty entry 4 twice. With 60
// levels the table has just 62 entries, but the innermost array is reached by 2^59 paths.
Data sharedArrayBomb(std::size_t levels)
{
    // Each array holds the next one twice: decoded once each, but 2^levels values to walk.
    ValueArray objects{"$null", classEntry("NSArray")};
    for (std::size_t i = 0; i < levels; ++i) {
        const std::uint64_t next = objects.size() + 1;
        objects.push_back(ValueDictionary{{"$class", uid(1)},
                                          {"NS.objects", i + 1 < levels ? ValueArray{uid(next), uid(next)} : ValueArray{}}});
    }
    return handMadeArchive(std::move(objects), uid(2));
}

// Makes a sound track and then sets one key to the given value. Entry 3 is a string and entry 4 a
// number, so uid(3) and uid(4) serve as references to the wrong kind.
Data trackWithKey(const char* key, Value stored)
{
    ValueDictionary track{{"$class", uid(2)}, {"title", uid(3)}};
    // Replaces a key that is already there, which the case that spoils "title" depends on; a plain
    // insert would keep the good title.
    track.insert_or_assign(key, std::move(stored));
    return handMadeArchive({"$null", track, classEntry("ArchivedTrack"), "Title", 17});
}

// Each archive is meant to have one fault. In "DictionaryKeyNotText" the number 12 is both key and
// value, and only its use as a key is wrong. In "ObjectsInACycle" entry 1 relates to 3 and 3 back
// to 1. "RatingTooLarge" stores 1099511627776, far above the 32-bit limit of 2147483647.
// "ClassOutOfRange" expects the same words as a missing class. "SharedArrayBomb" must be refused
// for its expanded size, since neither its table nor its nesting is large.
INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveReaderMalformedTest,
    ::testing::Values(
        MalformedCase{"NotAPropertyList", Data::fromString("definitely not an archive"), "not valid"},
        MalformedCase{"NotADictionary", *PropertyList::write(Value(ValueArray{}), Format::binary), "not a dictionary"},
        MalformedCase{"MissingTop", listWithout("$top"), "top"},
        MalformedCase{"MissingObjects", listWithout("$objects"), "object table"},
        MalformedCase{"MissingArchiver", listWithout("$archiver"), "keyed archiver"},
        MalformedCase{"RootNotAReference", handMadeArchive({"$null", "x"}, Value(1)), "root reference"},
        MalformedCase{"RootOutOfRange", handMadeArchive({"$null", "x"}, uid(99)), "does not exist"},
        MalformedCase{"ElementOutOfRange",
                      handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}, {"NS.objects", ValueArray{uid(40)}}},
                                       classEntry("NSArray")}),
                      "does not exist"},
        MalformedCase{"ArrayContainingItself",
                      handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}, {"NS.objects", ValueArray{uid(1)}}},
                                       classEntry("NSArray")}),
                      "refers back"},
        MalformedCase{"ObjectsInACycle",
                      handMadeArchive({"$null",
                                       ValueDictionary{{"$class", uid(2)}, {"title", uid(4)}, {"related", uid(3)}},
                                       classEntry("ArchivedTrack"),
                                       ValueDictionary{{"$class", uid(2)}, {"title", uid(4)}, {"related", uid(1)}},
                                       "loop"}),
                      "refers back"},
        MalformedCase{"EntryWithoutClass", handMadeArchive({"$null", ValueDictionary{{"NS.objects", ValueArray{}}}}),
                      "has no class"},
        MalformedCase{"ClassOutOfRange", handMadeArchive({"$null", ValueDictionary{{"$class", uid(77)}}}), "has no class"},
        MalformedCase{"ClassWithoutName", handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}}, "not a class"}),
                      "without a name"},
        MalformedCase{"ClassNameNotText",
                      handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}},
                                       ValueDictionary{{"$classname", 5}}}),
                      "not a string"},
        MalformedCase{"ArrayWithoutElements", handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}}, classEntry("NSArray")}),
                      "NS.objects"},
        MalformedCase{"DictionaryCountsDiffer",
                      handMadeArchive({"$null",
                                       ValueDictionary{{"$class", uid(2)}, {"NS.keys", ValueArray{uid(3)}},
                                                       {"NS.objects", ValueArray{}}},
                                       classEntry("NSDictionary"), "key"}),
                      "keys for"},
        MalformedCase{"DictionaryKeyNotText",
                      handMadeArchive({"$null",
                                       ValueDictionary{{"$class", uid(2)}, {"NS.keys", ValueArray{uid(3)}},
                                                       {"NS.objects", ValueArray{uid(3)}}},
                                       classEntry("NSDictionary"), 12}),
                      "not a string"},
        MalformedCase{"DateWithoutTime", handMadeArchive({"$null", ValueDictionary{{"$class", uid(2)}}, classEntry("NSDate")}),
                      "no time"},
        MalformedCase{"ReferenceInTheTable", handMadeArchive({"$null", uid(1)}), "cannot hold"},
        MalformedCase{"ArrayInTheTable", handMadeArchive({"$null", ValueArray{1}}), "cannot hold"},
        MalformedCase{"StringWhereANumberGoes", trackWithKey("rating", uid(3)), "\"rating\""},
        MalformedCase{"NumberWhereAStringGoes", trackWithKey("title", uid(4)), "\"title\""},
        MalformedCase{"InlineTextWhereAReferenceGoes", trackWithKey("artist", Value("inline")), "not an object"},
        MalformedCase{"RatingTooLarge", trackWithKey("rating", Value(std::int64_t{1} << 40)), "32 bits"},
        MalformedCase{"ChainTooDeep", chainOfArrays(PropertyList::kMaximumDepth + 1), "deeper"},
        MalformedCase{"SharedArrayBomb", sharedArrayBomb(60), "expands"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refused bomb: sharing as such is legal. The innermost array is empty, the
// middle one holds it twice and the root holds the middle one twice.
TEST(ArchiveReaderTest, ReadsAnArrayThatIsReferredToTwice)
{
    auto read = ArchiveReader::unarchiveValue(sharedArrayBomb(3));
    ASSERT_TRUE(read) << read.error().description();
    const Value inner = ValueArray{ValueArray{}, ValueArray{}};
    EXPECT_EQ(*read, Value(ValueArray{inner, inner}));
}

// Together with the "ChainTooDeep" case this fixes the limit exactly: this many nested arrays are
// read, one more is refused.
TEST(ArchiveReaderTest, ReadsAChainOfArraysToTheLimit)
{
    auto read = ArchiveReader::unarchiveValue(chainOfArrays(PropertyList::kMaximumDepth));
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(read->count(), 1u);
}

// Either outcome is fine for a single round, since a changed byte may only alter some text. The
// reader must return normally each time, and a refusal must carry a description.
TEST(ArchiveReaderTest, SurvivesRandomMutationsOfAnArchive)
{
    auto track = platform::make<ArchivedTrack>();
    track->title = "Fuzz";
    track->tags = ValueDictionary{{"a", ValueArray{1, 2.5, "three"}}};
    track->artist = platform::make<ArchivedArtist>();
    track->related = platform::make<ArchivedTrack>();
    track->related->title = "Other";
    track->related->artist = track->artist;
    auto archive = ArchiveWriter::archive(*track);
    ASSERT_TRUE(archive);
    const std::vector<std::uint8_t> valid = archive->vector();
    std::uint32_t state = 12345;  // a fixed sequence: a failure can be replayed
    // Unsigned arithmetic wraps at 2^32, which the sequence relies on. The low bits of such a
    // generator repeat quickly, so the callers shift them away.
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::size_t failures = 0;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        // Starts from the valid bytes each time; otherwise damage would pile up and later rounds
        // would test little but rubbish.
        std::vector<std::uint8_t> mutated = valid;
        // The new byte is drawn before its position, because the right side of an assignment is
        // evaluated first. Swapping the draws would change the whole sequence.
        for (int change = 0; change < 3; ++change) mutated[(next() >> 8) % mutated.size()] = static_cast<std::uint8_t>(next() >> 16);
        auto read = ArchiveReader::unarchiveObject(Data(std::move(mutated)), kTrackClasses);
        if (!read) {
            ++failures;
            EXPECT_FALSE(read.error().description().empty());
        }
    }
    // Guards the test itself: with no failure at all, the changes would not be reaching anything
    // the reader checks.
    EXPECT_GT(failures, 0u);
}

/// A copy of `value` with some references pointed elsewhere and some entries swapped for
/// values of other kinds, as a damaged or hostile archive would hold them.
Value mutated(const Value& value, std::uint32_t& state, std::uint64_t tableSize)
{
    // Advances the caller's state through the reference, so the nested calls share one sequence
    // and the result depends on the order in which the tree is walked.
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    // About one value in 16 is replaced, with everything below it. This can hit the root as well,
    // which leaves no dictionary at the top.
    if (next() % 16 == 0) {
        switch (next() % 5) {
        // The two extra indexes lie just past the table: with 10 entries, 10 and 11 are possible
        // and refer to nothing. The other cases stay inside the table and need its size to be
        // above zero.
        case 0: return uid(next() % (tableSize + 2));
        case 1: return Value("text");
        case 2: return Value(-1);
        case 3: return Value(ValueArray{uid(next() % tableSize)});
        default: return Value(ValueDictionary{{"$class", uid(next() % tableSize)}});
        }
    }
    if (value.isArray()) {
        ValueArray copy;
        for (const Value& element : value.asArray()) copy.push_back(mutated(element, state, tableSize));
        return copy;
    }
    if (value.isDictionary()) {
        ValueDictionary copy;
        // Keys are copied as they are; only the values under them can change.
        for (const auto& [key, element] : value.asDictionary()) copy.emplace(key, mutated(element, state, tableSize));
        return copy;
    }
    return value;
}

// Damages the structure instead of the bytes. The result is still a well-formed property list, so
// the damage reaches the code that follows references and checks kinds, where random bytes may
// already fail in parsing.
TEST(ArchiveReaderTest, SurvivesDamagedObjectTables)
{
    auto track = platform::make<ArchivedTrack>();
    track->title = "Damaged";
    track->tags = ValueDictionary{{"list", ValueArray{1, "two", platform::Date::fromReferenceDate(5)}}};
    track->artist = platform::make<ArchivedArtist>();
    track->related = platform::make<ArchivedTrack>();
    track->related->title = "Other";
    track->related->artist = track->artist;
    auto archive = ArchiveWriter::archive(*track);
    ASSERT_TRUE(archive);
    // UIDs must be kept on reading and on writing again, or the references would not survive as
    // references.
    auto list = PropertyList::read(*archive, PropertyList::UIDs::keep);
    ASSERT_TRUE(list);
    const std::uint64_t tableSize = (*list)["$objects"].count();
    std::uint32_t state = 777;  // a fixed sequence: a failure can be replayed
    std::size_t failures = 0;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        // Each round damages the intact list anew, while the state runs on, so the rounds differ
        // from one another.
        auto damaged = PropertyList::write(mutated(*list, state, tableSize), Format::binary, PropertyList::UIDs::keep);
        ASSERT_TRUE(damaged);
        auto read = ArchiveReader::unarchiveObject(*damaged, kTrackClasses);
        if (!read) {
            ++failures;
            EXPECT_FALSE(read.error().description().empty());
        }
    }
    EXPECT_GT(failures, 0u);
}

}  // namespace
