/*
 * Feeds arbitrary bytes to two stores on disk as if an earlier run had left them there: the
 * analysis file of one track, and the cache of tempos and keys. Both targets go the same way:
 * write the input over the file, read it through the program's own calls, save something new and
 * demand that it reads back. They share a single track, which also goes into the seeds. Input that
 * does not read is no fault; a save that is lost afterwards is.
 */
#include "Fuzz/Targets/AnalysisFileTargets.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingDataManager.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"

#include <string>

namespace qbfuzz {

using platform::PropertyList;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// A track known by its name, artist and duration alone. It has no location and ignores attempts to
// give it one.
class FuzzTrack final : public QBTrack {
public:
    FuzzTrack()
    {
        setAttribute(kNameKey, Value("Fuzzed Analysis"));
        setAttribute(kArtistKey, Value("Mutator"));
        setAttribute(kDurationKey, Value(212.0));
    }
    platform::URL URL() const override { return {}; }
    void setURL(const platform::URL&) override {}
};

QBTrack& fuzzTrack()
{
    // One track serves the whole process, so the title that cachedDataSeeds stores an entry under
    // is the one readCachedData looks up.
    static const platform::Ref<FuzzTrack> track = platform::make<FuzzTrack>();
    return *track;
}

// Blocks the store posts to the main thread (the cached tempo and key) run here, so that
// they neither pile up over a run nor go untried.
void runPostedBlocks()
{
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.runOnce(platform::RunLoopMode::defaultMode, loop.now());
}

// Serves both as the key entry of the full seed and as the entry saved over each input, which must
// come back equal to it.
const ValueDictionary kSavedKey{{"keyIndex", 5}, {"version", 1}};

// A stored file as a deck load reads it: the store reads and converts it (or logs and reads
// nothing), its results reach a song's holders, and a later save over it keeps the new
// entry and reads back.
std::string readAnalysisFile(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    QBTrack& track = fuzzTrack();
    const auto path = DJProcessingDataManager::analyzeFilePathForTrack(track, true);
    if (!path)
        return "the fuzz track has no analysis file";
    // A failed write says nothing about the reader, so the input ends without a fault.
    if (!platform::FileManager::writeAtomically(platform::Data(input.data(), input.size()), *path))
        return {};
    if (auto stored = DJProcessingDataManager::readProcessingResultForTrack(track)) {
        // The stored result is not used again and can be moved from; the second conversion below
        // works on a constant and copies.
        const ValueDictionary result = DJProcessingUtils::convertSavedProcessingResult(std::move(*stored));
        if (result.count("info"))
            return "the track's description stays in a result read for use";
        const platform::Ref<Song> song = Song::songWithTrack(platform::Ref<QBTrack>(&track));
        // The input decides both the names and the types of the entries, so names without a
        // processor and entries that are not dictionaries are passed over.
        for (const auto& [key, entry] : result)
            if (const platform::Ref<SongProcessor> holder = song->processor(key); holder && entry.isDictionary())
                holder->setProcessedAnalyzeInfo(entry.asDictionary());
        (void)song->bpm();
        (void)song->normalizedBeats();
        (void)song->autoGainValue();
        (void)DJProcessingUtils::processorClassNamesThatNeedToBeAnalyzed(&result, track, true);
    }
    // Done whether or not the input could be read, so it covers a save over a sound file as well
    // as one over a damaged file.
    DJProcessingDataManager::saveProcessingResult({{"keyInfo", kSavedKey}}, &track);
    // Run before the file is read again, so that blocks posted for this input do not wait for a
    // later one.
    runPostedBlocks();
    const auto reread = DJProcessingDataManager::readProcessingResultForTrack(track);
    if (!reread)
        return "a save over the file does not read back";
    const ValueDictionary result = DJProcessingUtils::convertSavedProcessingResult(*reread);
    // Only the new entry is compared. The others come from the input, so there is no fixed value
    // to hold them to.
    const auto key = result.find("keyInfo");
    if (key == result.end() || key->second != Value(kSavedKey))
        return "a save over the file lost its new entry";
    return {};
}

// Brings a result into its stored form before writing it, so that the seeds look like files the
// program saved. A failed write gives empty bytes, which the driver refuses as a seed, so the
// failure shows as a failed setup.
Bytes packed(const ValueDictionary& result, PropertyList::Format format)
{
    auto data = PropertyList::write(Value(DJProcessingUtils::convertProcessingResultForSaving(result, fuzzTrack())), format);
    return data ? data->vector() : Bytes{};
}

std::vector<Bytes> analysisFileSeeds()
{
    ValueArray beats;
    ValueArray energies;
    for (int beat = 0; beat < 32; ++beat) {
        // The beats lie at 0.25, 0.75, 1.25 and so on up to 15.75. Steps of half a second are 120
        // beats a minute, in agreement with the tempo in the seed. The energies repeat 0, 0.25,
        // 0.5 and 0.75.
        beats.emplace_back(0.25f + 0.5f * static_cast<float>(beat));
        energies.emplace_back(static_cast<float>(beat % 4) / 4.0f);
    }
    // The parts fit together, so that the unchanged seed gets past checks of length: 64 low rate
    // samples with their count and as many colour bytes, and 128 bytes each for the maxima, the
    // minima and their colours.
    const ValueDictionary full{
        {"beatGridInfo", ValueDictionary{{"bpm", 120.0f},
                                         {"analyzedBPM", 120.0f},
                                         {"beats", beats},
                                         {"alternateBeats", beats},
                                         {"onsets", beats},
                                         {"onsetTransitionEnergies", energies},
                                         {"firstDownBeatIndex", 1},
                                         {"timeSignatureIndex", 4},
                                         {"version", 4}}},
        {"keyInfo", kSavedKey},
        {"newGainInfo", ValueDictionary{{"AutoTitleGain", -7.5f}, {"version", 1}}},
        {"waveInfo", ValueDictionary{{"lowRateWaveSamples", platform::Data(std::vector<std::uint8_t>(64, 200))},
                                     {"normalRateWaveSamplesMax", platform::Data(std::vector<std::uint8_t>(128, 180))},
                                     {"normalRateWaveSamplesMin", platform::Data(std::vector<std::uint8_t>(128, 60))},
                                     {"lowRateTotalNumSamples", 64},
                                     {"version", 4}}},
        {"waveColorsInfo", ValueDictionary{{"lowRateWaveColors", platform::Data(std::vector<std::uint8_t>(64, 0xF8))},
                                           {"normalRateWaveSamplesColors", platform::Data(std::vector<std::uint8_t>(128, 0x1F))},
                                           {"version", 4}}},
    };
    // An analysis that ended in an error has the flag and no gain value, a shape the full result
    // does not offer to the mutator.
    const ValueDictionary failed{{"newGainInfo", ValueDictionary{{"errorOccured", true}, {"version", 1}}}};
    // The full result comes in both formats, so mutation starts from the syntax of either.
    return {packed(full, PropertyList::Format::binary), packed(full, PropertyList::Format::xml),
            packed(failed, PropertyList::Format::binary)};
}

std::string cachedDataPath() { return platform::ApplicationContainer::dataFolder() + "/Cached Data.plist"; }

// The library lists' cache as a start reads it: whatever the file holds, a track's cached
// tempo and key read as a value or nothing, a new tempo is saved, and a fresh load finds it.
std::string readCachedData(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    (void)platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
    if (!platform::FileManager::writeAtomically(platform::Data(input.data(), input.size()), cachedDataPath()))
        return {};
    DJCachedDataLibrary& library = DJCachedDataLibrary::sharedCachedDataLibrary();
    // Drops what the shared library still holds from the input before, so that the lookups below
    // depend on this file.
    library.reset();
    QBTrack& track = fuzzTrack();
    (void)library.bpmForTrack(track);
    (void)library.keyForTrack(track);
    // 123.5 has an exact binary form, so the comparison after the reload can be for equality. It
    // also differs from the 128 in the seeds, so an old value cannot pass for the new one.
    library.setBpmForTrack(123.5f, track);
    if (!library.synchronize())
        return "a cache read from the file is not saved";
    // Without this second reset the tempo could be answered from memory, and the check would say
    // nothing about the file.
    library.reset();
    if (library.bpmForTrack(track) != Value(123.5f))
        return "a fresh load does not find the saved tempo";
    return {};
}

std::vector<Bytes> cachedDataSeeds()
{
    // Besides the entry for the fuzz track there is a title without a key and an entry that is no
    // dictionary, so odd shapes are there before any mutation.
    const ValueDictionary cache{
        {"versionInfo", ValueDictionary{{"beatGridInfo", 4}, {"keyInfo", 1}}},
        {fuzzTrack().titleID(), ValueDictionary{{"bpm", 128.0f}, {"key", 7}}},
        {"Other Title", ValueDictionary{{"bpm", 90.0f}}},
        {"Odd Entry", Value("not a dictionary")},
    };
    std::vector<Bytes> seeds;
    // A format that cannot be written is left out, as an empty seed would make the driver refuse
    // them all.
    for (const auto format : {PropertyList::Format::binary, PropertyList::Format::xml})
        if (const auto data = PropertyList::write(Value(cache), format)) seeds.push_back(data->vector());
    return seeds;
}

}  // namespace

std::vector<FuzzTarget> analysisFileTargets()
{
    // The names are what the command line and the libFuzzer build look up, and they go into the
    // names of kept inputs.
    return {
        {"analysis-file", analysisFileSeeds, readAnalysisFile},
        {"cached-data-library", cachedDataSeeds, readCachedData},
    };
}

}  // namespace qbfuzz
