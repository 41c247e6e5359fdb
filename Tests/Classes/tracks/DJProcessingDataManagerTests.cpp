/*
 * Tests the store that keeps a track's analysis on disk: where each file lies, how its values are
 * packed, how new entries join old ones, and how old, damaged or oversized files are treated. A
 * save packs the entries and writes a property list named after the track; a read finds that file,
 * or one under an older name, and unpacks it, and checking for a saved result also fills the
 * cached tempo library. Container root, defaults and cached library belong to the whole process,
 * so the fixture sets them up for each test and undoes this afterwards. The last test covers the
 * choice of processors that still have to run.
 */
#include "Classes/tracks/DJProcessingDataManager.h"

#include "Classes/core/QBDataCompression.h"
#include "Classes/core/QBPackedData.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Classes/decks/DeckTestTrack.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

platform::Ref<qbtest::DeckTestTrack> makeTrack(const std::string& name, const char* persistentID = nullptr)
{
    auto track = platform::make<qbtest::DeckTestTrack>();
    track->setObjectForKey(Value(name), QBTrack::kNameKey);
    track->setObjectForKey(Value("Artist A"), QBTrack::kArtistKey);
    // A fraction that rounds up: the saved "info" entry holds the whole number 182, where cutting
    // it off would give 181.
    track->setObjectForKey(Value(181.6), QBTrack::kDurationKey);
    if (persistentID)
        track->setObjectForKey(Value(persistentID), QBTrack::kPersistentIDKey);
    return track;
}

// Works on its own copy, so one base dictionary can serve several cases. A value of none removes
// the key instead of storing it, which is how a missing entry is made.
ValueDictionary with(ValueDictionary dictionary, const std::string& key, Value value)
{
    if (value.isNone())
        dictionary.erase(key);
    else
        dictionary[key] = std::move(value);
    return dictionary;
}

// The beats stay the same whatever bpm is, so tests tell two grids apart by their bpm alone.
// Version 4 is the one the processor choice test treats as current.
ValueDictionary beatGrid(float bpm)
{
    return {{"bpm", bpm}, {"beats", ValueArray{Value(0.5f), Value(1.0f), Value(1.5f)}}, {"version", 4},
            {"firstDownBeatIndex", 1}, {"timeSignatureIndex", 8}};
}

class DJProcessingDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The metadata folder is derived from this root, so the files written by a test land in
        // its own temporary folder.
        platform::ApplicationContainer::setRootOverride(_folder.path());
        DJCachedDataLibrary::sharedCachedDataLibrary().reset();
        // Set for each test so that the cases expecting "DJKeyDetector" do not depend on what the
        // defaults held before.
        platform::Defaults::standard().setBoolForKey(true, "DJKeyDetectorEnabled");
    }
    // Tempos and keys cached by one test must not be found by the next. The root is put back last,
    // so the steps before it still act inside the temporary folder.
    void TearDown() override
    {
        qbtest::MainLoopWaiter::runUntil([] { return true; }, std::chrono::milliseconds(1));
        DJCachedDataLibrary::sharedCachedDataLibrary().reset();
        platform::Defaults::standard().removeObjectForKey("DJKeyDetectorEnabled");
        platform::ApplicationContainer::setRootOverride({});
    }
    // Reads the property list directly, so tests see the packed form that is on disk and not what
    // the manager makes of it. An unreadable file gives an empty dictionary. The track must have
    // an identifier that yields a path, because the result is dereferenced unchecked.
    static ValueDictionary storedFile(const QBTrack& track)
    {
        auto read = platform::PropertyList::readFile(*DJProcessingDataManager::analyzeFilePathForTrack(track, false));
        return read && read->isDictionary() ? read->asDictionary() : ValueDictionary();
    }

    // Created before SetUp and destroyed after TearDown, so the folder exists for as long as the
    // root points at it.
    qbtest::TemporaryFolder _folder;
};

TEST(DJProcessingDataManagerBucketTest, IsTheCrcOfTheIdentifierModuloAHundredInTwoDigits)
{
    // The CRC-32 of "abc" is 891568578, whose last two decimal digits give bucket 78; a remainder
    // of 3, as for "q", is padded to "03". Changing this rule would leave files already stored in
    // buckets that are no longer looked in.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "78"}, {"track-1", "76"}, {"q", "03"}, {"hello", "70"}, {"", "00"}};
    for (const auto& [identifier, bucket] : cases)
        EXPECT_EQ(DJProcessingDataManager::analyzeSubfolderNameForTrackID(identifier), bucket) << identifier;
}

TEST_F(DJProcessingDataManagerTest, PathsStayInsideTheMetadataFolder)
{
    const std::string folder = DJProcessingDataManager::analyzeFolderPath();
    EXPECT_EQ(folder, platform::ApplicationContainer::dataFolder() + "/Metadata");
    EXPECT_EQ(*DJProcessingDataManager::analyzeFilePathForTrackWithTrackID("q", false), folder + "/03/q.quibMetadata");
    // Each of these is refused with no path at all instead of being altered to fit: an empty name,
    // either kind of slash, and a leading dot.
    for (const char* unsafe : {"", "../escape", "a/b", ".hidden", "..", "back\\slash"})
        EXPECT_FALSE(DJProcessingDataManager::analyzeFilePathForTrackWithTrackID(unsafe, true)) << unsafe;
    const auto track = makeTrack("Song");
    // Passing true also has the bucket folder made, which the isFolder check below relies on.
    const auto path = DJProcessingDataManager::analyzeFilePathForTrack(*track, true);
    ASSERT_TRUE(path);
    const std::string bucket = std::filesystem::path(*path).parent_path().string();
    EXPECT_TRUE(platform::FileManager::isFolder(bucket));
    EXPECT_TRUE(platform::FileManager::isInsideFolder(bucket, folder));
}

TEST(DJProcessingPackingTest, PacksFloatsBigEndianAndCompressesWithZlib)
{
    const platform::Data one = QBPackedData::dataWithFloatsArray({Value(1.0f)});
    // As an IEEE 754 single, 1.0 is 0x3F800000, stored with its most significant byte first
    // whatever the byte order of the machine.
    EXPECT_EQ(one.vector(), (std::vector<std::uint8_t>{0x3F, 0x80, 0x00, 0x00}));
    // A 32-bit float holds all three values exactly, so the round trip can be compared for
    // equality without a tolerance.
    const ValueArray beats{Value(0.25f), Value(-3.5f), Value(1e6f)};
    EXPECT_EQ(QBPackedData::floatsArray(QBPackedData::dataWithFloatsArray(beats)), beats);

    // Empty input is a success with an empty result, not a failure and not a bare zlib header.
    EXPECT_TRUE(QBDataCompression::compressedData(platform::Data())->empty());
    EXPECT_TRUE(QBDataCompression::decompressedData(platform::Data())->empty());
    std::vector<std::uint8_t> large(100000);
    // Since 7919 and 251 share no factor, the bytes run through all values from 0 to 250 before
    // repeating, so the input is reproducible and a lost or shifted byte would show.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>((i * 7919) % 251);
    const auto packed = QBDataCompression::compressedData(platform::Data(large));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->bytes()[0], 0x78);  // a zlib header
    EXPECT_EQ(QBDataCompression::decompressedData(*packed)->vector(), large);
    // The first half still starts with a valid header but lacks the end of the stream; it has to
    // give no value instead of the bytes decoded so far.
    const platform::Data truncated(packed->bytes(), packed->length() / 2);
    EXPECT_FALSE(QBDataCompression::decompressedData(truncated));
    EXPECT_FALSE(QBDataCompression::decompressedData(platform::Data::fromString("not a zlib stream")));
}

TEST(DJProcessingPackingTest, TheBeatGridIsStoredPackedAndReadBack)
{
    ValueDictionary entry = beatGrid(128.0f);
    entry["onsets"] = ValueArray{Value(0.1f)};
    entry["onsetTransitionEnergies"] = ValueArray{Value(0.9f)};
    // Packing swaps each array for a compressed data entry under a new key and leaves plain
    // numbers such as bpm as they are.
    const ValueDictionary saved = DJProcessingUtils::packBeatGridInfo(entry);
    for (const char* key : {"beats", "onsets", "onsetTransitionEnergies"})
        EXPECT_EQ(saved.count(key), 0u) << key;
    EXPECT_EQ(saved.at("compressedBeats").kind(), platform::ValueKind::data);
    EXPECT_EQ(saved.at("compressedOnsets").kind(), platform::ValueKind::data);
    EXPECT_FLOAT_EQ(saved.at("bpm").toFloat(), 128.0f);
    // Comparing the whole entry also shows that unpacking removes the compressed keys again.
    EXPECT_EQ(DJProcessingUtils::unpackBeatGridInfo(saved), entry);
}

TEST_F(DJProcessingDataManagerTest, SavingMergesNewEntriesIntoTheFile)
{
    const auto track = makeTrack("Merge");
    DJProcessingDataManager::saveProcessingResult(
        {{"beatGridInfo", beatGrid(120.0f)}, {"waveInfo", ValueDictionary{{"version", 4}, {"lowRateTotalNumSamples", 7}}}},
        track.get());
    // Carries only a beat grid: the stored grid has to be replaced, while the waveInfo from the
    // first save stays.
    DJProcessingDataManager::saveProcessingResult({{"beatGridInfo", beatGrid(126.0f)}}, track.get());

    const ValueDictionary onDisk = storedFile(*track);
    EXPECT_EQ(onDisk.at("info"), Value(ValueDictionary{{"Name", "Merge"}, {"Artist", "Artist A"}, {"Duration", 182}}));
    EXPECT_EQ(onDisk.at("beatGridInfo")["compressedBeats"].kind(), platform::ValueKind::data);
    const auto stored = DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get());
    ASSERT_TRUE(stored);
    EXPECT_FLOAT_EQ(stored->at("beatGridInfo")["bpm"].toFloat(), 126.0f);
    EXPECT_EQ(stored->at("beatGridInfo")["beats"].count(), 3u);
    EXPECT_EQ(stored->at("waveInfo")["lowRateTotalNumSamples"].toInt(), 7);
    // The "info" entry is in the file, as checked above, but is left out of the result handed to
    // callers.
    EXPECT_EQ(stored->count("info"), 0u);
}

TEST_F(DJProcessingDataManagerTest, SavesOfOneTrackFromManyThreadsAllSurvive)
{
    const auto track = makeTrack("Concurrent");
    std::vector<std::thread> savers;
    for (int i = 0; i < 8; ++i)
        savers.emplace_back([&track, i] {
            // A save reads the file, merges its entry and writes the whole file back. If two saves
            // overlapped, both could start from the same contents and the later write would drop
            // the other's entry; a separate key for each thread makes such a loss visible.
            DJProcessingDataManager::saveProcessingResult({{"entry" + std::to_string(i), ValueDictionary{{"n", i}}}},
                                                          track.get());
        });
    for (auto& saver : savers)
        saver.join();
    const ValueDictionary onDisk = storedFile(*track);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(onDisk.count("entry" + std::to_string(i)), 1u) << i;
}

// Names which of the two older identifiers the file lies under before the read: the persistent ID
// or the alternate title hash.
struct MigrationCase {
    const char* name;
    bool underPersistentID;
};

class DJProcessingDataManagerMigrationTest : public DJProcessingDataManagerTest,
                                             public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(DJProcessingDataManagerMigrationTest, MovesAnOlderFileToTheCurrentName)
{
    const auto track = makeTrack("Moved", "P1234");
    const std::string oldID = GetParam().underPersistentID ? std::string("P1234") : track->alternateTitleIDHash();
    // If the old identifier were also the current one, the file would already be in place and the
    // test would prove nothing.
    ASSERT_NE(oldID, track->titleIDHash());
    const std::string oldPath = *DJProcessingDataManager::analyzeFilePathForTrackWithTrackID(oldID, true);
    // Written without the manager, which would pick the current name. The empty "info" matters
    // too: the track's name found there after the move shows that the entry was filled in on the
    // way.
    ASSERT_TRUE(platform::PropertyList::writeFile(
        ValueDictionary{{"keyInfo", ValueDictionary{{"keyIndex", 6}, {"version", 1}}}, {"info", ValueDictionary{}}},
        oldPath, platform::PropertyList::Format::binary));

    const auto stored = DJProcessingDataManager::readProcessingResultForTrack(*track);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("keyInfo")["keyIndex"].toInt(), 6);
    // The file has to be moved, not copied, so no second result stays behind under the old name.
    EXPECT_FALSE(platform::FileManager::exists(oldPath));
    const ValueDictionary moved = storedFile(*track);
    EXPECT_EQ(moved.at("info")["Name"], Value("Moved"));
    EXPECT_EQ(moved.at("keyInfo")["keyIndex"].toInt(), 6);
}

INSTANTIATE_TEST_SUITE_P(Identifiers, DJProcessingDataManagerMigrationTest,
                         ::testing::Values(MigrationCase{"AlternateTitleIDHash", false},
                                           MigrationCase{"PersistentID", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DJProcessingDataManagerTest, AnUnsafePersistentIDIsNeverTriedAsAFileName)
{
    const auto track = makeTrack("Unsafe", "../../Preset Library.plist");
    // Two steps up from a bucket folder lead to the data folder, which is where this file lies.
    const std::string outside = platform::ApplicationContainer::dataFolder() + "/Preset Library.plist";
    // writeFile is given a path relative to the temporary folder, so the root and the slash after
    // it are cut off.
    _folder.writeFile(outside.substr(_folder.path().size() + 1), "keep me");
    EXPECT_FALSE(DJProcessingDataManager::readProcessingResultForTrack(*track));
    // A file found under a persistent ID is moved to the current name, as the migration test
    // shows, so trying this identifier could take the file away.
    EXPECT_TRUE(platform::FileManager::exists(outside));
}

TEST_F(DJProcessingDataManagerTest, ReadingTouchesTheFileAndACorruptFileReadsAsNothing)
{
    const auto track = makeTrack("Touched");
    DJProcessingDataManager::saveProcessingResult({{"beatGridInfo", beatGrid(100.0f)}}, track.get());
    const std::string path = *DJProcessingDataManager::analyzeFilePathForTrack(*track, false);
    // Set back 48 hours but checked against 24, which leaves a wide margin for coarse file times.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(path, old);
    ASSERT_TRUE(DJProcessingDataManager::readProcessingResultForTrack(*track));
    EXPECT_GT(std::filesystem::last_write_time(path), old + std::chrono::hours(24));

    // The text begins with the signature of a binary property list, so the start looks right and
    // the fault shows only when the rest is parsed.
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("bplist00 broken"), path));
    // Captures this thread's lines only, so messages from other threads cannot upset the count.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get()));
    EXPECT_EQ(log.count("Error: "), 1u);
}

// A damaged analysis file reads as nothing and its error says which file it is; one far longer
// than an analysis file can be is refused without being read: its gigabyte never comes into
// memory.
TEST_F(DJProcessingDataManagerTest, ADamagedOrHugeAnalysisFileIsRefusedNamingIt)
{
    const auto track = makeTrack("Damaged");
    const std::string path = *DJProcessingDataManager::analyzeFilePathForTrack(*track, true);
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("bplist00 broken"), path));
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(DJProcessingDataManager::readProcessingResultForTrack(*track));
    EXPECT_EQ(log.count(path), 1u) << ::testing::PrintToString(log.lines());

    // Lengthens the damaged file to 1 GiB by adding zeros, without the test having to build that
    // much data in memory.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
    log.clear();
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(DJProcessingDataManager::readProcessingResultForTrack(*track));
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(log.count("Error: "), 1u);
    EXPECT_EQ(log.count(path), 1u) << ::testing::PrintToString(log.lines());
    // ru_maxrss is a peak that does not fall again, so memory that was taken and released during
    // the read still counts. On Linux it is in kilobytes: the limit is 256 MiB, while loading the
    // file whole would need about 1048576 kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kilobytes more at the peak";
}

TEST_F(DJProcessingDataManagerTest, CachingPrefersTheTracksOwnKeyAndAnnouncesBoth)
{
    const auto track = makeTrack("Cached", "P77");
    // Differs from the 9 in the analysis below, so the 5 expected later can only be the track's
    // own key.
    track->setObjectForKey(Value(5), "Key");
    std::vector<platform::ValueDictionary> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto bpmToken = center.addObserver("DJBPMAddedToCachedDataNotification", track.get(),
                                       [&](const platform::Notification& n) { posted.push_back(n.userInfo); });
    auto keyToken = center.addObserver("DJKeyAddedToCachedDataNotification", track.get(),
                                       [&](const platform::Notification& n) { posted.push_back(n.userInfo); });
    DJProcessingDataManager::cacheDataForTrack(
        {{"beatGridInfo", beatGrid(123.0f)}, {"keyInfo", ValueDictionary{{"keyIndex", 9}, {"version", 1}}}}, *track);
    // The main loop is not turned here, so both notifications have to be posted before
    // cacheDataForTrack returns, tempo first and key second.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_FLOAT_EQ(posted[0].at("bpmNum").toFloat(), 123.0f);
    EXPECT_EQ(posted[0].at("persistentID"), Value("P77"));
    EXPECT_EQ(posted[1].at("keyNum").toInt(), 5);
    EXPECT_EQ(DJCachedDataLibrary::sharedCachedDataLibrary().keyForTrack(*track).toInt(), 5);
    EXPECT_FLOAT_EQ(DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(*track).toFloat(), 123.0f);
}

// An analysis worker reads a stored result while the main thread does not turn (it may be
// waiting for the worker, or quitting): the read returns, and the main thread caches the tempo
// once it turns; on the main thread the cache is filled at once.
TEST_F(DJProcessingDataManagerTest, AStoredResultIsReadWithoutWaitingForTheMainThread)
{
    const auto track = makeTrack("Unwaited");
    ASSERT_TRUE(DJProcessingDataManager::writeProcessingResult(
        DJProcessingUtils::convertProcessingResultForSaving({{"beatGridInfo", beatGrid(121.0f)}}, *track), *track));
    std::atomic<bool> read{false};
    std::thread worker([&] {
        if (DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get()))
            read = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits with plain sleeps because turning the main loop would serve a worker that waits for
    // the main thread and so hide the very fault this test looks for.
    while (!read && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(read);  // a worker stuck waiting would be left running: the whole program fails
    worker.join();
    // The worker is done, but its caching is still queued for the main thread, which has not
    // turned since.
    EXPECT_FALSE(DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(*track).isNumber());
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil(
        [&] { return DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(*track).isNumber(); }));
    EXPECT_FLOAT_EQ(DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(*track).toFloat(), 121.0f);

    // Empties the cache so that the tempo found below must come from the direct call, this time
    // with no loop turn in between.
    DJCachedDataLibrary::sharedCachedDataLibrary().reset();
    ASSERT_TRUE(DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get()));
    EXPECT_FLOAT_EQ(DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(*track).toFloat(), 121.0f);
}

TEST_F(DJProcessingDataManagerTest, ChoosesTheProcessorsAStoredResultLacks)
{
    const auto track = makeTrack("Needs");
    // These are the versions that count as current. When a processor's version is raised, its
    // number has to be raised here as well, or the case that expects nothing to do fails.
    const ValueDictionary current{{"beatGridInfo", ValueDictionary{{"version", 4}}},
                                  {"newGainInfo", ValueDictionary{{"version", 1}}},
                                  {"keyInfo", ValueDictionary{{"version", 1}}},
                                  {"waveInfo", ValueDictionary{{"version", 4}}},
                                  {"waveColorsInfo", ValueDictionary{{"version", 4}}}};
    struct Case {
        const char* name;
        ValueDictionary stored;
        // Compared element by element, so the order of the names counts as well as their presence.
        std::vector<std::string> expected;
    };
    // An outdated version, an entry without a version and a missing entry all call for a new
    // analysis, but only by the processor concerned; with nothing stored, all of them run.
    const std::vector<Case> cases = {
        {"AllCurrent", current, {}},
        {"OldBeatGrid", with(current, "beatGridInfo", ValueDictionary{{"version", 3}}), {"DJBPMDetector"}},
        {"NoVersion", with(current, "newGainInfo", ValueDictionary()), {"DJZGainDetector"}},
        {"KeyMissing", with(current, "keyInfo", Value()), {"DJKeyDetector"}},
        {"Nothing", {}, DJProcessingUtils::allProcessorClassNames()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DJProcessingUtils::processorClassNamesThatNeedToBeAnalyzed(&c.stored, *track, true), c.expected) << c.name;
    // With a key of its own the track needs no key detection, even though nothing is stored for
    // it.
    track->setObjectForKey(Value(4), "Key");
    const ValueDictionary none;
    const auto names = DJProcessingUtils::processorClassNamesThatNeedToBeAnalyzed(&none, *track, true);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DJKeyDetector"), 0);
    // An entry that records a processing error is invalid even though it is present.
    EXPECT_TRUE(DJProcessingUtils::isInvalidDueToProcessingErrorForProcessorIdentifier(
        "newGainInfo", {{"newGainInfo", ValueDictionary{{"errorOccured", true}}}}));
    // Under "gainInfo" an entry without a version is not obsolete, unlike the "newGainInfo" case
    // above, where the missing version calls for a new analysis.
    EXPECT_FALSE(DJProcessingUtils::isObsoleteProcessorIdentifier("gainInfo", {{"gainInfo", ValueDictionary{}}}));
}

}  // namespace
