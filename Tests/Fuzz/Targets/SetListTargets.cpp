/*
 * Runs the queue and history controllers over files made from the input, as if the program had
 * found them at start. Every run writes its bytes into one temporary folder and builds new
 * controllers over it, while the model, settings and track archiver in Scene are made once and
 * shared. The queue run checks that a saved change survives a restart; the history run checks that
 * file names taken from the data stay inside the sessions folder. An empty result means that the
 * checks held.
 */
#include "Fuzz/Targets/SetListTargets.h"

#include "Classes/decks/history/QBHistorySession.h"
#include "Classes/model/DJModel.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/ListTestTracks.h"
#include "Support/TemporaryFolder.h"

#include <string>
#include <string_view>

namespace qbfuzz {

using platform::PropertyList;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Made at the first call and kept until the program exits. Scene calls this while it is being
// built, so the folder is finished first and destroyed after the settings that keep their file in
// it.
const qbtest::TemporaryFolder& workFolder()
{
    static const qbtest::TemporaryFolder folder;
    return folder;
}

/// The model, settings and track factory every input shares.
struct Scene {
    // The members below are initialised before this body runs, so the model and the archiver
    // already exist here.
    Scene()
    {
        model->init();
        // The archiver is installed for the whole program, and the scene holds a reference to it
        // for as long as the runs need it.
        QBTrackArchiver::installed() = archiver.get();
        // readQueue counts the tracks before it pops one and later expects that count plus one,
        // which only works if a popped track stays in the list.
        defaults->setBoolForKey(false, "QBQueueRemoveTrackWhenPlayed");
    }
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(workFolder().pathOf("settings.plist"));
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

// A view, not a copy: it is valid only as long as the input. The length is passed along, so zero
// bytes do not cut the text short.
std::string_view textOf(std::span<const std::uint8_t> input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

// A value that a format cannot write adds no seed for that format.
std::vector<Bytes> bothFormats(const Value& value)
{
    std::vector<Bytes> seeds;
    for (const auto format : {PropertyList::Format::binary, PropertyList::Format::xml})
        if (const auto data = PropertyList::write(value, format)) seeds.push_back(data->vector());
    return seeds;
}

ValueDictionary archive(const std::string& id) { return {{"Persistent ID", Value(id)}, {"Name", Value(id)}}; }

// The queue as the program reads it: whatever the file holds, the list loads what it can, an
// added track is saved, and a restart finds every track the first load kept plus that one.
std::string readQueue(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    const std::string path = workFolder().writeFile("Queue.plist", textOf(input));
    Scene& s = scene();
    // Declared outside the block because it must outlive the first queue.
    std::size_t kept = 0;
    {
        // The block ends this queue before the restarted one is built over the same path, so the
        // second has the file to go by and not a live neighbour.
        const auto queue = platform::make<QBQueueController>(*s.model, *s.defaults, path);
        kept = queue->countOfTracks();
        (void)queue->popNextTrack();
        queue->addTrack(*qbtest::ListTestTrack::named("added"));
        if (!queue->save()) return "a queue read from the file is not saved";
    }
    const auto restarted = platform::make<QBQueueController>(*s.model, *s.defaults, path);
    // With 2 tracks kept from the input, the restarted queue must hold 3. Fewer means that a track
    // was lost in saving, more that an entry dropped at first came back.
    if (restarted->countOfTracks() != kept + 1) return "a restart does not find the saved queue";
    return {};
}

// Two track dictionaries with a bare text and a number between them, so that loading has to get
// past entries of other kinds to reach the last one.
std::vector<Bytes> queueSeeds()
{
    return bothFormats(Value(ValueArray{Value(archive("A")), Value("by-id"), Value(42), Value(archive("B"))}));
}

// The history's index and one session file: whatever they hold, the sets load what they
// can, nothing is written outside the sessions folder, and renaming keeps inside it too.
std::string readHistory(std::span<const std::uint8_t> input, bool asIndex)
{
    const platform::LogCapture quiet;
    const std::string sets = workFolder().makeFolder("Sets");
    // Sessions written or renamed by the previous input would otherwise still lie here and make
    // the result depend on the order of the inputs.
    if (const auto listed = platform::FileManager::contentsOfFolder(sets))
        for (const std::string& name : *listed) (void)platform::FileManager::remove(sets + "/" + name);
    // Used when the input is the session file: one plain name, one that climbs out of the folder
    // and one that names a subfolder.
    const ValueArray index{Value("Friday"), Value("../outside"), Value("a/b")};
    // The input takes the place of one file and the other gets fixed content: with the input as
    // index, the session file is empty.
    if (asIndex) {
        workFolder().writeFile("Sets/Index.plist", textOf(input));
        workFolder().writeFile("Sets/Friday.plist", "");
    } else {
        (void)PropertyList::writeFile(Value(index), sets + "/Index.plist", PropertyList::Format::xml);
        workFolder().writeFile("Sets/Friday.plist", textOf(input));
    }
    Scene& s = scene();
    const auto history = platform::make<QBHistoryController>(*s.model, sets, [] { return platform::Date::now(); });
    for (const Value& each : history->sessions()) {
        auto* session = dynamic_cast<QBHistorySession*>(each.asObject());
        if (!session) return "a listed session is no session";
        // Checked before the rename below, so it judges the names that came from the index.
        if (!QBHistorySession::isPlainFileName(session->fileName())) return "a listed session names no plain file";
        (void)session->sessionTracks();
        (void)session->startDate();
        session->setAttributeForKey(Value(1), "spotifyLastTrackIndex");
        (void)session->attributeForKey("spotifyURL");
        // Taken as a path from the sessions folder, this name would lead one level up, to the
        // "escaped.plist" looked for after the loop.
        session->setName("../escaped");
    }
    if (platform::FileManager::exists(workFolder().pathOf("escaped.plist"))) return "a rename wrote outside the folder";
    if (platform::FileManager::exists(workFolder().pathOf("outside.plist"))) return "a file was made outside the folder";
    return {};
}

std::vector<Bytes> indexSeeds() { return bothFormats(Value(ValueArray{Value("Friday"), Value("../x"), Value(7)})); }

// One complete history entry beside a text that is no entry, with the playback start equal to the
// session's own start date.
std::vector<Bytes> sessionSeeds()
{
    ValueDictionary entry = archive("A");
    entry["Playback Start Time"] = Value(platform::Date::fromReferenceDate(8e8));
    entry["Playback Deck Number"] = Value(2);
    return bothFormats(Value(ValueDictionary{{"startDate", Value(platform::Date::fromReferenceDate(8e8))},
                                             {"tracks", Value(ValueArray{Value(entry), Value("junk")})},
                                             {"spotifyURL", Value("spotify:playlist:1")}}));
}

}  // namespace

std::vector<FuzzTarget> setListTargets()
{
    // Both history targets share one run function; the flag decides which file the input becomes.
    return {
        {"queue-file", queueSeeds, readQueue},
        {"history-index", indexSeeds, [](std::span<const std::uint8_t> input) { return readHistory(input, true); }},
        {"history-session", sessionSeeds, [](std::span<const std::uint8_t> input) { return readHistory(input, false); }},
    };
}

}  // namespace qbfuzz
