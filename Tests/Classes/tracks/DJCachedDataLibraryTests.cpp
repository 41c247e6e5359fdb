/*
 * Drives the process-wide store of per-track values (tempo, key, gain and free-form ones) against
 * a property list in a temporary folder. The fixture points the application container at that
 * folder and resets the shared library, so a test starts without a file unless it writes one.
 * Values go in through the setters, reach the file on synchronize or by themselves from the main
 * loop, and are checked either in the file or through the library after another reset. Other tests
 * write the file first and look at what the library makes of it.
 */
#include "Classes/tracks/DJCachedDataLibrary.h"

#include "Classes/core/QBTrack.h"

#include "Classes/decks/DeckTestTrack.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Value;
using platform::ValueDictionary;

class DJCachedDataLibraryTest : public ::testing::Test {
protected:
    // The members are set up before this body, so the shared library is obtained while the root is
    // still the former one. The reset has to follow the override, so that the first lookup
    // afterwards loads from the temporary folder.
    DJCachedDataLibraryTest()
    {
        platform::ApplicationContainer::setRootOverride(_folder.path());
        library.reset();
        // 181.6 s: the title ID rounds to 182, the alternate one truncates to 181.
        track->setObjectForKey(Value("Night Drive"), QBTrack::kNameKey);
        track->setObjectForKey(Value("Artist A"), QBTrack::kArtistKey);
        track->setObjectForKey(Value(181.6), QBTrack::kDurationKey);
        track->setObjectForKey(Value("9F3C2A11"), QBTrack::kPersistentIDKey);
    }
    // Resets while the override still stands and lifts it before _folder is destroyed, so the next
    // user of the shared instance finds neither this test's values nor its path.
    ~DJCachedDataLibraryTest() override
    {
        library.reset();
        platform::ApplicationContainer::setRootOverride({});
    }
    static std::string cachePath() { return platform::ApplicationContainer::dataFolder() + "/Cached Data.plist"; }
    // Reads the file afresh, past the library's own memory. A missing, unreadable or
    // non-dictionary file gives an empty dictionary, which lets a test poll before the first
    // write.
    static ValueDictionary storedCache()
    {
        auto read = platform::PropertyList::readFile(cachePath());
        return read && read->isDictionary() ? read->asDictionary() : ValueDictionary();
    }
    // Call it before the first lookup of a test, since the library loads the file then. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    static void storeCache(const ValueDictionary& cache)
    {
        ASSERT_TRUE(platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder()));
        auto bytes = platform::PropertyList::write(Value(cache), platform::PropertyList::Format::binary);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(platform::FileManager::writeAtomically(*bytes, cachePath()));
    }

    qbtest::TemporaryFolder _folder;
    DJCachedDataLibrary& library = DJCachedDataLibrary::sharedCachedDataLibrary();
    platform::Ref<qbtest::DeckTestTrack> track = platform::make<qbtest::DeckTestTrack>();
};

TEST_F(DJCachedDataLibraryTest, AValueStoredAlreadyLeavesTheFileAlone)
{
    library.setBpmForTrack(126.5f, *track);
    library.setKeyForTrack(9, *track);
    ASSERT_TRUE(library.synchronize());
    // A baseline, because the instance and its counter are shared with other tests. Setting equal
    // values must leave it as it is, though synchronize still reports success.
    const std::uint64_t written = library.writeCount();
    library.setBpmForTrack(126.5f, *track);
    library.setKeyForTrack(9, *track);
    ASSERT_TRUE(library.synchronize());
    EXPECT_EQ(library.writeCount(), written);
    library.setKeyForTrack(10, *track);
    ASSERT_TRUE(library.synchronize());
    EXPECT_EQ(library.writeCount(), written + 1);
    EXPECT_EQ(library.keyForTrack(*track), Value(10));
}

// The key is a plain function pointer, so the lambdas in the table can't capture anything.
struct StoredUnderCase {
    const char* label;
    std::string (*key)(const QBTrack&);
};

class DJCachedDataLibraryLookupTest : public DJCachedDataLibraryTest, public ::testing::WithParamInterface<StoredUnderCase> {};

TEST_P(DJCachedDataLibraryLookupTest, AnEntryUnderAnotherIdentityIsFoundAndMovesToTheTitleID)
{
    const std::string other = GetParam().key(*track);
    // With equal IDs nothing would have to move and the test would prove nothing. A duration of
    // 181.2 would do that to the alternate ID, as rounding and truncating both give 181.
    ASSERT_NE(other, track->titleID());
    storeCache({{"versionInfo", ValueDictionary{{"beatGridInfo", 4}}}, {other, ValueDictionary{{"bpm", 99.5f}, {"key", 4}}}});
    EXPECT_EQ(library.bpmForTrack(*track), Value(99.5f));
    EXPECT_EQ(library.keyForTrack(*track), Value(4));
    // Only lookups came before, so the move to the title ID must itself count as a change to be
    // written.
    ASSERT_TRUE(library.synchronize());
    const ValueDictionary stored = storedCache();
    EXPECT_FALSE(stored.contains(other));
    ASSERT_TRUE(stored.contains(track->titleID()));
    EXPECT_EQ(stored.at(track->titleID())["bpm"], Value(99.5f));
    EXPECT_EQ(stored.at("versionInfo")["beatGridInfo"], Value(4));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DJCachedDataLibraryLookupTest,
    ::testing::Values(StoredUnderCase{"alternateTitleID", [](const QBTrack& t) { return t.alternateTitleID(); }},
                      StoredUnderCase{"persistentID", [](const QBTrack& t) { return t.persistentID().toString(); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DJCachedDataLibraryTest, GainsAndValuesOfAnyKeyLiveInTheTracksEntryBesideTheVersions)
{
    EXPECT_TRUE(library.cachedObjectForTrack(*track).isNone());
    EXPECT_TRUE(library.gainForTrack(*track).isNone());
    library.setGainForTrack(-9.25f, *track);
    library.setGainRangeForTrack(6.5f, *track);
    library.setValueForKeyForTrack(Value("kept"), "note", *track);
    library.setValueForKeyForTrack(Value("gone"), "dropped", *track);
    // Storing an empty value removes the key: the comparison of the whole entry below has no
    // "dropped" in it.
    library.setValueForKeyForTrack(Value(), "dropped", *track);
    ASSERT_TRUE(library.synchronize());
    // Drops what is in memory, so the lookups below must come from the file.
    library.reset();

    EXPECT_EQ(library.gainForTrack(*track), Value(-9.25f));
    EXPECT_EQ(library.gainRangeForTrack(*track), Value(6.5f));
    EXPECT_EQ(library.cachedValueForKeyTrack("note", *track), Value("kept"));
    EXPECT_EQ(library.cachedObjectForTrack(*track),
              Value(ValueDictionary{{"gain", -9.25f}, {"gainRange", 6.5f}, {"note", Value("kept")}}));
    const ValueDictionary stored = storedCache();
    ASSERT_TRUE(stored.contains("versionInfo"));
    EXPECT_TRUE(stored.at("versionInfo").isDictionary());
    EXPECT_EQ(stored.size(), 2u);   // the versions and the one entry, at the root
}

// The cache is written within a moment of a change, with nobody asking: a crash loses none of
// the tempi and keys that analyses found.
TEST_F(DJCachedDataLibraryTest, ATempoAndAKeyReachTheFileWithoutBeingSynchronized)
{
    library.setBpmForTrack(123.5f, *track);
    library.setKeyForTrack(7, *track);
    // Waits for the key because it is set last; the tempo set before it must then be in the file
    // too.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return storedCache()[track->titleID()]["key"] == Value(7); }));
    EXPECT_EQ(storedCache()[track->titleID()]["bpm"], Value(123.5f));
}

TEST_F(DJCachedDataLibraryTest, ADamagedFileReadsAsEmptyAndItsErrorNamesIt)
{
    ASSERT_TRUE(platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder()));
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("bplist00 broken"), cachePath()));
    // Must be in place before the first lookup, which loads the file and logs the error.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_TRUE(library.bpmForTrack(*track).isNone());
    EXPECT_EQ(log.count("Error: " + cachePath()), 1u) << ::testing::PrintToString(log.lines());
}

}  // namespace
