/*
 * Checks the form in which ArchiveWriter stores values and objects, without using ArchiveReader to
 * interpret it. StoredArchive parses the result as a plain property list with its UIDs kept, and
 * the tests follow the references from the root through the object table to compare entries, class
 * names and indexes. The last part gives the writer things it must refuse, such as boxed values,
 * cycles and nesting that is too deep, and looks for the reason in the error.
 */
#include "Platform/Foundation/ArchiveWriter.h"

#include "Support/ArchivedTrack.h"
#include "Support/TestModel.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ArchiveWriter;
using platform::PropertyList;
using platform::PropertyListUID;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

/// An archive read back as a plain property list, to check the stored form itself.
class StoredArchive {
public:
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. After a failure top stays empty and the test carries on with it.
    explicit StoredArchive(const platform::Result<platform::Data>& archive)
    {
        EXPECT_TRUE(archive) << (archive ? "" : archive.error().description());
        if (!archive) return;
        // Without keeping the UIDs, indexOf would have no references to unbox.
        auto list = PropertyList::read(*archive, PropertyList::UIDs::keep);
        EXPECT_TRUE(list) << (list ? "" : list.error().description());
        if (list) top = *list;
    }

    const ValueArray& objects() const { return top["$objects"].asArray(); }
    // Gives 0 both for the null reference and for a value that is no reference, but the second
    // also fails the test, so a comparison with 0 cannot pass by mistake.
    std::uint64_t indexOf(const Value& reference) const
    {
        const auto uid = reference.unbox<PropertyListUID>();
        EXPECT_TRUE(uid.has_value()) << reference.description();
        return uid ? uid->index : 0;
    }
    /// The entry a reference points at.
    Value at(const Value& reference) const
    {
        const std::uint64_t index = indexOf(reference);
        // An index past the table gives an empty value, so a wrong reference shows up as a failed
        // comparison and not as a read out of bounds.
        return index < objects().size() ? objects()[index] : Value();
    }
    Value root() const { return at(top["$top"]["root"]); }
    // Takes two steps: the entry's "$class" is itself a reference, and the name lies in the class
    // entry it points at.
    std::string classNameOf(const Value& entry) const { return at(entry["$class"])["$classname"].toString(); }
    Value classChainOf(const Value& entry) const { return at(entry["$class"])["$classes"]; }

    // The whole property list, from which the methods above look up what they need.
    Value top;
};

// Each call makes a new track with a new artist, so two samples share nothing until a test links
// them. The related track is left null, which one test relies on.
platform::Ref<qbtest::ArchivedTrack> sampleTrack()
{
    auto track = platform::make<qbtest::ArchivedTrack>();
    track->title = "Night Drive";
    track->tempo = 124.5;
    track->rating = 4;
    track->loved = true;
    track->artist = platform::make<qbtest::ArchivedArtist>();
    track->artist->name = "The Examples";
    return track;
}

// Even a lone string needs two entries, because index 0 is taken by "$null" and the root has to
// point elsewhere.
TEST(ArchiveWriterTest, WritesTheTopLevelOfTheFormat)
{
    const StoredArchive stored(ArchiveWriter::archive(Value("hello")));
    EXPECT_EQ(stored.top["$archiver"], Value("NSKeyedArchiver"));
    EXPECT_EQ(stored.top["$version"], Value(100000));
    ASSERT_GE(stored.objects().size(), 2u);
    EXPECT_EQ(stored.objects()[0], Value("$null"));
    EXPECT_EQ(stored.root(), Value("hello"));  // strings are stored in the table as they are
}

TEST(ArchiveWriterTest, WritesAnObjectAsItsKeysAndItsClass)
{
    const StoredArchive stored(ArchiveWriter::archive(*sampleTrack()));
    const Value track = stored.root();
    ASSERT_TRUE(track.isDictionary()) << track.description();
    EXPECT_EQ(stored.classNameOf(track), "ArchivedTrack");
    // The chain runs from the class itself to its base, and it is stored as plain strings rather
    // than references.
    EXPECT_EQ(stored.classChainOf(track), Value(ValueArray{"ArchivedTrack", "NSObject"}));
    // Numbers and Booleans sit in the object's dictionary; strings are referred to by UID.
    EXPECT_EQ(track["tempo"], Value(124.5));
    EXPECT_EQ(track["rating"], Value(4));
    EXPECT_EQ(track["loved"], Value(true));
    EXPECT_EQ(stored.at(track["title"]), Value("Night Drive"));
    EXPECT_EQ(stored.indexOf(track["related"]), 0u);  // a null object is the null reference
    const Value artist = stored.at(track["artist"]);
    EXPECT_EQ(stored.classNameOf(artist), "ArchivedArtist");
    EXPECT_EQ(stored.at(artist["name"]), Value("The Examples"));
}

// Covers the values that need a class entry of their own. The dictionary is stored as two parallel
// arrays of references, in which the key at one position belongs to the value at the same
// position.
TEST(ArchiveWriterTest, WritesCollectionsDatesURLsAndNullAsTheValueClasses)
{
    const Value tree = ValueDictionary{
        {"list", ValueArray{1, Value::null()}},
        {"when", platform::Date::fromReferenceDate(3600.5)},
        {"link", platform::URL::fromString("https://example.org/a?b=c")},
    };
    const StoredArchive stored(ArchiveWriter::archive(tree));
    const Value dictionary = stored.root();
    EXPECT_EQ(stored.classNameOf(dictionary), "NSDictionary");
    EXPECT_EQ(stored.classChainOf(dictionary), Value(ValueArray{"NSDictionary", "NSObject"}));
    const ValueArray& keys = dictionary["NS.keys"].asArray();
    const ValueArray& values = dictionary["NS.objects"].asArray();
    ASSERT_EQ(keys.size(), 3u);
    ASSERT_EQ(values.size(), 3u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The case is chosen by key and not by position, so the test does not depend on the order
        // in which entries are stored.
        const std::string key = stored.at(keys[i]).toString();
        const Value value = stored.at(values[i]);
        if (key == "list") {
            EXPECT_EQ(stored.classNameOf(value), "NSArray");
            ASSERT_EQ(value["NS.objects"].count(), 2u);
            // Inside an array a number is an entry of the table behind a reference, unlike a
            // number in an object's own keys, which is stored in place.
            EXPECT_EQ(stored.at(value["NS.objects"].asArray()[0]), Value(1));
            // An explicit null is an NSNull entry and not the null reference 0, which keeps it
            // distinct from a missing value.
            EXPECT_EQ(stored.classNameOf(stored.at(value["NS.objects"].asArray()[1])), "NSNull");
        } else if (key == "when") {
            EXPECT_EQ(stored.classNameOf(value), "NSDate");
            EXPECT_EQ(value["NS.time"], Value(3600.5));
        } else {
            EXPECT_EQ(key, "link");
            EXPECT_EQ(stored.classNameOf(value), "NSURL");
            // The URL has no base, so that reference is null and the full text goes under
            // "NS.relative".
            EXPECT_EQ(stored.indexOf(value["NS.base"]), 0u);
            EXPECT_EQ(stored.at(value["NS.relative"]), Value("https://example.org/a?b=c"));
        }
    }
}

// Equal indexes show that both tracks point at one entry. Comparing the entries' content would not
// do, as two copies of the artist would look the same.
TEST(ArchiveWriterTest, StoresASharedObjectAndEachClassOnce)
{
    auto first = sampleTrack();
    auto second = sampleTrack();
    second->artist = first->artist;
    first->related = second;
    const StoredArchive stored(ArchiveWriter::archive(*first));
    const Value root = stored.root();
    const Value related = stored.at(root["related"]);
    EXPECT_EQ(stored.indexOf(root["artist"]), stored.indexOf(related["artist"]));
    EXPECT_EQ(stored.indexOf(root["$class"]), stored.indexOf(related["$class"]));
}

// The writer needs "$class" for its own reference, so the object's key of that name gets a second
// dollar sign. Both must be present: the 7 under "$$class" and the reference under "$class".
TEST(ArchiveWriterTest, EscapesKeysThatStartWithADollarSign)
{
    class DollarKeys : public platform::Object, public platform::Archivable {
    public:
        void encode(ArchiveWriter& writer) const override { writer.encodeInt32("$class", 7); }
        platform::VoidResult decode(platform::ArchiveReader&) override { return {}; }
    };
    const StoredArchive stored(ArchiveWriter::archive(*platform::make<DollarKeys>()));
    EXPECT_EQ(stored.root()["$$class"], Value(7));
    EXPECT_TRUE(stored.root()["$class"].unbox<PropertyListUID>().has_value());
}

// XML has no type for a UID, so a reference is written as a dictionary with the key CF$UID.
// Reading the same archive back must turn these into references again, or the class name could not
// be found.
TEST(ArchiveWriterTest, WritesXmlWhenAsked)
{
    auto archive = ArchiveWriter::archive(Value(ValueArray{1, 2}), PropertyList::Format::xml);
    ASSERT_TRUE(archive) << archive.error().description();
    const std::string text(reinterpret_cast<const char*>(archive->bytes()), archive->length());
    EXPECT_NE(text.find("<key>CF$UID</key>"), std::string::npos) << text;
    const StoredArchive stored(archive);
    EXPECT_EQ(stored.classNameOf(stored.root()), "NSArray");
}

// --- Failures --------------------------------------------------------------------------------

struct Point {
    float x, y;
};

struct UnarchivableCase {
    const char* name;
    Value value;
    // Text that the error description must contain, so a refusal for another reason does not
    // count.
    const char* fragment;
};

class ArchiveWriterFailureTest : public ::testing::TestWithParam<UnarchivableCase> {};

TEST_P(ArchiveWriterFailureTest, FailsWithAnErrorThatNamesTheFault)
{
    // The value itself can be built without trouble; the fault must be noticed while archiving.
    auto archive = ArchiveWriter::archive(GetParam().value);
    ASSERT_FALSE(archive);
    EXPECT_NE(archive.error().description().find(GetParam().fragment), std::string::npos)
        << archive.error().description();
}

// Starts with one empty array and wraps it depth - 1 times, so a depth of 3 gives an array in an
// array in an array. Depths 0 and 1 both give the single empty one.
Value deepArray(std::size_t depth)
{
    Value value = ValueArray{};
    for (std::size_t i = 1; i < depth; ++i) value = ValueArray{value};
    return value;
}

// The object without coding appears alone and inside an array, to show that a fault in a nested
// value fails the whole archive. The byte 0xFF occurs nowhere in valid UTF-8. The deep array goes
// one level past the limit.
INSTANTIATE_TEST_SUITE_P(
    Values, ArchiveWriterFailureTest,
    ::testing::Values(
        UnarchivableCase{"BoxedValue", Value(platform::Boxed::of(Point{1, 2})), "boxed"},
        UnarchivableCase{"ObjectWithoutCoding", Value(platform::make<qbtest::TestSong>()), "TestSong"},
        UnarchivableCase{"ObjectWithoutCodingInsideArray", Value(ValueArray{1, platform::make<qbtest::TestSong>()}),
                         "cannot be archived"},
        UnarchivableCase{"InvalidText", Value(std::string("\xFF")), "UTF-8"},
        UnarchivableCase{"TooDeep", deepArray(PropertyList::kMaximumDepth + 1), "deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sharing an object is allowed, as shown above, but here each track is reached again while it is
// still being encoded, which must end in an error and not in endless recursion.
TEST(ArchiveWriterTest, RefusesACycleOfObjects)
{
    auto first = sampleTrack();
    auto second = sampleTrack();
    first->related = second;
    second->related = first;
    auto archive = ArchiveWriter::archive(*first);
    ASSERT_FALSE(archive);
    EXPECT_NE(archive.error().description().find("cycle"), std::string::npos) << archive.error().description();
    second->related = nullptr;  // break the cycle so both are freed
}

// encode returns nothing, so fail is how an object reports that it cannot be stored. The
// description is compared in full: the writer must hand on the object's error without adding to
// it.
TEST(ArchiveWriterTest, AFailureAnObjectReportsFailsTheArchive)
{
    class Refusing : public platform::Object, public platform::Archivable {
    public:
        void encode(ArchiveWriter& writer) const override { writer.fail(platform::Error("no bookmark for the file")); }
        platform::VoidResult decode(platform::ArchiveReader&) override { return {}; }
    };
    auto archive = ArchiveWriter::archive(*platform::make<Refusing>());
    ASSERT_FALSE(archive);
    EXPECT_EQ(archive.error().description(), "no bookmark for the file");
}

}  // namespace
