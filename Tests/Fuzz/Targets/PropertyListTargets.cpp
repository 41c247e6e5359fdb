/*
 * Feeds bytes to the property-list and keyed-archive readers and demands that whatever they accept
 * can be written again. Each target pairs a function that makes starting inputs with one that runs
 * a single input; a run returns an empty text when every check held and a sentence naming the
 * broken promise otherwise. Refused input is no failure as long as the error describes itself. The
 * seeds come from the matching writers, plus one XML text spelled by hand, and everyKindDictionary
 * supplies values to lists and archives alike.
 */
#include "Fuzz/Targets/PropertyListTargets.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/ArchivedTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qbfuzz {

using platform::PropertyList;

namespace {

// The classes unarchiveTrack lets an archive name. Both are needed, since a track refers to its
// artist.
const std::vector<std::string> kTrackClasses{"ArchivedTrack", "ArchivedArtist"};

platform::Data dataOf(std::span<const std::uint8_t> input)
{
    return platform::Data(input.data(), input.size());
}

// A value that does not write gives empty bytes, so the seed stays in its list as an empty input
// instead of stopping the run.
Bytes written(const platform::Value& value, PropertyList::Format format)
{
    auto data = PropertyList::write(value, format);
    return data ? data->vector() : Bytes{};
}

Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A binary list may state a date that is not a number; the reader keeps it, and the
// settings store drops such entries, since no list can hold them.
bool holdsNonFiniteDate(const platform::Value& value)
{
    // Only dates count here: a real that is infinite or not a number does not excuse a failed
    // write.
    if (value.kind() == platform::ValueKind::date) return !std::isfinite(value.asDate().timeIntervalSinceReferenceDate());
    if (value.isArray())
        return std::any_of(value.asArray().begin(), value.asArray().end(), holdsNonFiniteDate);
    if (value.isDictionary())
        for (const auto& [key, element] : value.asDictionary())
            if (holdsNonFiniteDate(element)) return true;
    return false;
}

// Whatever a reader gives back is a property list again: it writes, and the written list
// reads back to a value that writes to the same bytes.
std::string checkWritesAgain(const platform::Value& value)
{
    // The comparison is between two sets of written bytes, not between values, so it also demands
    // that equal content is written the same way each time.
    auto first = PropertyList::write(value, PropertyList::Format::binary);
    // The excuse applies only after a failed write. Testing for such a date first would skip the
    // round trip for values that do write.
    if (!first && holdsNonFiniteDate(value)) return {};
    if (!first) return "a value that was read does not write: " + first.error().description();
    auto reread = PropertyList::read(*first);
    if (!reread) return "a written list does not read: " + reread.error().description();
    auto second = PropertyList::write(*reread, PropertyList::Format::binary);
    if (!second || second->vector() != first->vector()) return "a written list reads back as another value";
    return {};
}

// Call it only with a result that has failed, as its callers do after testing the result; it reads
// the error without asking whether there is one.
template <class Result>
std::string checkError(const Result& result)
{
    return result.error().description().empty() ? "an error without a description" : std::string();
}

// One reader serves the binary and the XML target, because PropertyList::read is given no format;
// the two targets differ only in their seeds.
std::string readPropertyList(std::span<const std::uint8_t> input)
{
    const auto value = PropertyList::read(dataOf(input));
    return value ? checkWritesAgain(*value) : checkError(value);
}

std::vector<Bytes> propertyListSeeds(PropertyList::Format format)
{
    const platform::Value every(everyKindDictionary());
    platform::ValueArray nested{platform::Value(1)};
    // Each turn wraps the array in another one, so the number 1 ends up inside 41 arrays: the
    // first and the 40 around it. This gives the readers' recursion something to work on.
    for (int depth = 0; depth < 40; ++depth) nested = platform::ValueArray{platform::Value(std::move(nested))};
    std::vector<Bytes> seeds{written(every, format), written(platform::Value(std::move(nested)), format),
                             written(platform::Value(platform::ValueArray{}), format)};
    if (format == PropertyList::Format::xml) {
        // Texts that are not UTF-8 (Latin-1 here) and entities, which only XML spells.
        seeds.push_back(textBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>caf\xe9</key><string>D\xe9j\xe0 vu &amp; &#233; &lt;x&gt;</string>"
                                  "<key>d</key><date>2026-12-15T18:00:00Z</date><key>r</key><real>-1e308</real>"
                                  "<key>b</key><data>AAEC/w==</data><key>t</key><true/></dict></plist>\n"));
    }
    return seeds;
}

Bytes archived(const platform::Value& value)
{
    auto data = platform::ArchiveWriter::archive(value);
    return data ? data->vector() : Bytes{};
}

// A track that uses each kind of field, with values chosen at the edges: a file size at the 64-bit
// maximum, negative numbers, and artwork bytes that are not UTF-8.
Bytes archivedTracks(PropertyList::Format format)
{
    auto artist = platform::make<qbtest::ArchivedArtist>();
    artist->name = "The Examples";
    // Too large in magnitude for 32 bits, so a reader that narrows the number would change it.
    artist->identifier = -9000000000;
    auto first = platform::make<qbtest::ArchivedTrack>();
    first->title = "First";
    first->tempo = 126.5;
    first->rating = -3;
    first->fileSize = std::numeric_limits<std::int64_t>::max();
    first->gain = 0.5f;
    first->loved = true;
    first->artwork = platform::Data::fromString("\x89PNG");
    first->added = platform::Date::fromReferenceDate(1.5e9);
    // The tags mix a text, a number and an archived object, so the artist is reached through a
    // plain value as well as through the typed field below.
    first->tags = platform::Value(platform::ValueArray{platform::Value("house"), platform::Value(7), platform::Value(artist)});
    first->artist = artist;
    first->related = platform::make<qbtest::ArchivedTrack>();
    first->related->title = "Second";
    first->related->artist = artist;  // shared: one entry referred to twice
    auto data = platform::ArchiveWriter::archive(*first, format);
    return data ? data->vector() : Bytes{};
}

std::string unarchiveValue(std::span<const std::uint8_t> input)
{
    // No class list is passed here, unlike in unarchiveTrack. The second reading is only asked to
    // succeed; its value is not compared with the first.
    const auto value = platform::ArchiveReader::unarchiveValue(dataOf(input));
    if (!value) return checkError(value);
    auto again = platform::ArchiveWriter::archive(*value);
    if (!again) return "an unarchived value does not archive: " + again.error().description();
    return platform::ArchiveReader::unarchiveValue(*again) ? std::string() : "a written archive does not read";
}

std::string unarchiveTrack(std::span<const std::uint8_t> input)
{
    const auto object = platform::ArchiveReader::unarchiveObject(dataOf(input), kTrackClasses);
    if (!object) return checkError(object);
    // Archive before the links are cut below, or the written archive would lose the related
    // tracks. The result is judged only at the end, so the cleanup runs on failure too.
    auto again = platform::ArchiveWriter::archive(**object);
    // Break the cycles an archive may make, or the objects outlive the run.
    std::vector<platform::Ref<qbtest::ArchivedTrack>> pending{platform::dynamicRefCast<qbtest::ArchivedTrack>(*object)};
    // Each turn empties one track's link and queues what it pointed to. For A to B to A: A gives
    // B, B gives A, A now gives null, and the null ends the loop. Working from a list also
    // releases a long chain one track at a time instead of by nested destructors. If the root is
    // an artist, the cast yields no track and nothing is done.
    while (!pending.empty()) {
        platform::Ref<qbtest::ArchivedTrack> track = std::move(pending.back());
        pending.pop_back();
        if (track) pending.push_back(std::exchange(track->related, nullptr));
    }
    return again ? std::string() : "an unarchived object does not archive: " + again.error().description();
}

}  // namespace

// Declared outside the unnamed namespace because the settings seeds use it too.
platform::ValueDictionary everyKindDictionary()
{
    using platform::Value;
    // The unsigned entry exceeds the signed 64-bit range, and the tiny one is the smallest
    // positive double, which a text format must spell with enough digits. The data entry states
    // its length of 4, since its first byte is zero and would otherwise end the string at once.
    return {
        {"text", Value("Déjà vu ♫ \xf0\x9f\x8e\xa7")},
        {"empty", Value("")},
        {"integer", Value(-42)},
        {"large", Value(std::numeric_limits<std::int64_t>::min())},
        {"unsigned", Value(std::numeric_limits<std::uint64_t>::max())},
        {"real", Value(0.1)},
        {"tiny", Value(std::numeric_limits<double>::denorm_min())},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"date", Value(platform::Date::fromReferenceDate(-1234567.0))},
        {"data", Value(platform::Data::fromString(std::string("\0\1\2\xff", 4)))},
        {"list", Value(platform::ValueArray{Value(1), Value("two"), Value(3.0), Value(platform::ValueArray{})})},
        {"nested", Value(platform::ValueDictionary{{"inner", Value(platform::ValueDictionary{{"deep", Value(true)}})}})},
    };
}

std::vector<FuzzTarget> propertyListTargets()
{
    // The seeds are functions rather than ready lists, so building this table writes no documents.
    return {
        {"plist-binary", [] { return propertyListSeeds(PropertyList::Format::binary); }, readPropertyList},
        {"plist-xml", [] { return propertyListSeeds(PropertyList::Format::xml); }, readPropertyList},
        {"archive-values",
         [] {
             return std::vector<Bytes>{archived(platform::Value(everyKindDictionary())),
                                       archived(platform::Value(platform::ValueArray{
                                           platform::Value::null(), platform::Value("x"), platform::Value("x")}))};
         },
         unarchiveValue},
        {"archive-objects",
         [] {
             return std::vector<Bytes>{archivedTracks(PropertyList::Format::binary), archivedTracks(PropertyList::Format::xml)};
         },
         unarchiveTrack},
    };
}

}  // namespace qbfuzz
