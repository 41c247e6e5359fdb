/*
 * Checks the store that keeps a user's edits per song, its file on disk and its optional mirror in
 * a cloud folder. Values travel from the deck by key path into a song's entry, from there to a
 * property list on synchronize, and back to the deck when saved key paths are applied. The store
 * reads its file at first use, not on construction, so the tests can prepare files and settings
 * after the fixture has built it. With a cloud folder set, loading and saving merge both files
 * entry by entry according to their dates.
 */
#include "Classes/decks/DJUserDataLibrary.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "DeckTestModel.h"
#include "DeckTestTrack.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

class DJUserDataLibraryTest : public ::testing::Test {
protected:
    DJUserDataLibraryTest()
    {
        platform::ApplicationContainer::setRootOverride(_home.path());
        _track->setObjectForKey(Value("Night Drive"), QBTrack::kNameKey);
        _track->setObjectForKey(Value("Vector Field"), QBTrack::kArtistKey);
        _track->setObjectForKey(Value(241.0), QBTrack::kDurationKey);
        // An older kind of song key; one test files an entry under it to see the entry move to the
        // title ID.
        _track->setObjectForKey(Value("P-1234"), QBTrack::kPersistentIDKey);
        _deck.setSongTrack(_track);
        _deck.song()->setDuration(241.0f);
        _deck.song()->setLoadingSuccess(true);
    }
    ~DJUserDataLibraryTest() override { platform::ApplicationContainer::setRootOverride({}); }

    // Depends on the root override, so it is worked out at each call and points into the temporary
    // folder.
    std::string libraryPath() const { return platform::ApplicationContainer::dataFolder() + "/Preset Library.plist"; }
    // The entry as the store holds it in memory, which may be ahead of the file.
    ValueDictionary entry() { return _library.objectForSongKey(_track->titleID()).asDictionary(); }
    // Uses the same key path text that names the value in the song's entry, so one string serves
    // for the deck and for the store.
    void set(const std::string& keyPath, const Value& value) { _deck.setValueForKeyPath(value, platform::KeyPath(keyPath)); }
    Value deckValue(const std::string& keyPath) { return _deck.valueForKeyPath(platform::KeyPath(keyPath)); }

    qbtest::TemporaryFolder _home;
    platform::Ref<qbtest::DeckTestModel> _model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& _deck = *_model->deck1;
    platform::Ref<qbtest::DeckTestTrack> _track = platform::make<qbtest::DeckTestTrack>();
    DJUserDataLibrary _library;
};

TEST_F(DJUserDataLibraryTest, StoresAValueOnlyWhileItDiffersFromTheDeckDefault)
{
    struct Case {
        const char* keyPath;
        Value changed;
        Value backToDefault;
    };
    // The last column shows what counts as untouched: 0 for a tempo, a start or an equaliser, -1
    // for the downbeat index and the grid start, and for a list of points nothing but zeros,
    // whatever its length.
    const Case cases[] = {
        {"song.cuePoints", Value(ValueArray{0.0, 12.5, 0.0}), Value(ValueArray{0.0, 0.0, 0.0})},
        {"song.outPoints", Value(ValueArray{30.0}), Value(ValueArray{0.0})},
        {"song.manualBpm", Value(128.0f), Value(0.0f)},
        {"song.manualFirstDownBeatIndex", Value(3), Value(-1)},
        {"song.manualGridStartPoint", Value(0.25f), Value(-1.0f)},
        {"song.songStart", Value(4.5f), Value(0.0f)},
        {"effects.lowEQ.currentValue", Value(-0.5f), Value(0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyPath);
        set(c.keyPath, c.changed);
        _library.saveKeyPathsOfTurntable({c.keyPath}, _deck);
        ASSERT_EQ(entry().count(c.keyPath), 1u);
        // Compared with what the deck holds after the write, so a conversion made by the deck does
        // not fail the test.
        EXPECT_EQ(entry().at(c.keyPath), deckValue(c.keyPath));
        EXPECT_TRUE(_library.isSavedValueIdenticalToValue(deckValue(c.keyPath), c.keyPath, _track->titleID(), _deck));
        set(c.keyPath, c.backToDefault);
        _library.saveKeyPathsOfTurntable({c.keyPath}, _deck);
        // Going back to the default removes the key instead of storing the default value.
        EXPECT_EQ(entry().count(c.keyPath), 0u);
    }
}

TEST_F(DJUserDataLibraryTest, DefaultCuePointsMakeAnEmptyEntryOfTheTitleID)
{
    set("song.cuePoints", Value(ValueArray{0.0, 0.0}));
    _library.saveAllKeyPathsOfTurntable(_deck);
    const Value stored = _library.objectForSongKey(_track->titleID());
    // An entry without content is still an entry: saving an untouched song leaves an empty
    // dictionary, not none.
    ASSERT_TRUE(stored.isDictionary());
    EXPECT_TRUE(stored.asDictionary().empty());
    EXPECT_EQ(DJUserDataLibrary::persistentIDOfTurntable(_deck), _track->titleID());
}

TEST_F(DJUserDataLibraryTest, AnEntryUnderAnOlderKeyMovesToTheTitleIDAndALegacyTempoBecomesTheManualOne)
{
    // The entry is old in two ways: it is filed under the persistent ID, and it names the tempo
    // "song.bpm".
    _library.setObjectForSongKey(Value(ValueDictionary{{"song.bpm", 128.0}}), "P-1234");
    _library.applyAllSavedKeypathsToTurntable(_deck);
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 128.0f);
    // The entry has moved and was not copied, so the two keys cannot drift apart later.
    EXPECT_TRUE(_library.objectForSongKey("P-1234").isNone());
    EXPECT_EQ(entry(), (ValueDictionary{{"song.manualBpm", 128.0}}));
    // Reading alone has changed the store here, so it must be marked for the next save or the move
    // would be lost.
    EXPECT_TRUE(_library.isDirty());
}

TEST_F(DJUserDataLibraryTest, OnlyTheKeptKeyPathsOfTheRightKindReachTheDeck)
{
    // Remembered before the entry is applied, so the check holds whatever the deck starts with.
    const float start = _deck.song()->songStart();
    // Mixes values of the wrong kind with good ones: text for a start time, a list with one text
    // member, a fraction for an index and NaN for a grid start. The tempo of 126.5 and the points
    // 8 and 16 are well formed and must still arrive, so a bad value costs only itself and not the
    // whole entry.
    _library.setObjectForSongKey(Value(ValueDictionary{
                                     {"song.songStart", Value("twelve")},
                                     {"song.cuePoints", Value(ValueArray{Value(1.0), Value("x")})},
                                     {"song.manualFirstDownBeatIndex", Value(2.5)},
                                     {"song.manualGridStartPoint", Value(std::numeric_limits<double>::quiet_NaN())},
                                     {"song.url", Value("file:///etc/passwd")},
                                     {"effects.filter.currentValue", Value(0.7)},
                                     {"effects.midEQ.currentValue", Value(true)},
                                     {"song.manualBpm", Value(126.5)},
                                     {"song.outPoints", Value(ValueArray{Value(8.0), Value(16.0)})},
                                 }),
                                 _track->titleID());
    _library.applyAllSavedKeypathsToTurntable(_deck);
    EXPECT_FLOAT_EQ(_deck.song()->songStart(), start);
    EXPECT_EQ(_deck.song()->manualFirstDownBeatIndex(), -1);
    // NaN would fail this comparison as well, so it proves that the old negative value is still
    // there.
    EXPECT_LT(_deck.song()->manualGridStartPoint(), 0.0f);
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 126.5f);
    EXPECT_EQ(deckValue("song.outPoints"), Value(ValueArray{Value(8.0), Value(16.0)}));
    // One bad member rules out the whole list; the good 1.0 is not taken over alone.
    EXPECT_NE(deckValue("song.cuePoints"), Value(ValueArray{Value(1.0), Value("x")}));
}

TEST_F(DJUserDataLibraryTest, WritesOnlyWhenChangedAndReadsBackInANewStore)
{
    // With nothing changed there is nothing to write, and that counts as success.
    EXPECT_TRUE(_library.synchronize());
    set("song.cuePoints", Value(ValueArray{3.0, 7.0}));
    _library.saveAllKeyPathsOfTurntable(_deck);
    ASSERT_TRUE(_library.isDirty());
    ASSERT_TRUE(_library.synchronize());
    EXPECT_FALSE(_library.isDirty());
    const auto file = platform::PropertyList::readFile(libraryPath());
    ASSERT_TRUE(file && file->isDictionary());
    EXPECT_TRUE(file->asDictionary().at("Song Entries").asDictionary().count(_track->titleID()));

    // A second store has nothing in memory, so what it returns must have come from the file.
    DJUserDataLibrary reread;
    EXPECT_EQ(reread.objectForSongKey(_track->titleID()).asDictionary().at("song.cuePoints"), deckValue("song.cuePoints"));
    // Makes sure that the comparison above was not between two empty values.
    EXPECT_EQ(deckValue("song.cuePoints").asArray().at(1), Value(7.0));
}

TEST_F(DJUserDataLibraryTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmptyBesideIt)
{
    // Starts with the marker of a binary property list, so a look at the first bytes would not
    // reveal the damage; the parser has to fail.
    const std::string garbage = "bplist00 this is not a property list";
    // The store has not written anything yet, so the folder for its file has to be made here.
    platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString(garbage), libraryPath()));
    {
        const platform::LogCapture log;
        // The first use of the store, and so the moment at which it meets the damaged file. It
        // reports the problem in the log and carries on empty.
        EXPECT_TRUE(_library.allSongsSettingsDictionary().empty());
        EXPECT_GE(log.lines().size(), 1u);
    }
    const auto aside = platform::FileManager::readFile(libraryPath() + ".unreadable-1");
    ASSERT_TRUE(aside);
    // The copy must match byte for byte, so that the user's data could still be recovered from it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(aside->bytes()), aside->length()), garbage);
    set("song.manualBpm", Value(90.0f));
    _library.saveKeyPathsOfTurntable({"song.manualBpm"}, _deck);
    // The store remains usable afterwards: a new edit is saved under the normal name, and the
    // result can be parsed.
    EXPECT_TRUE(_library.synchronize());
    EXPECT_TRUE(platform::PropertyList::readFile(libraryPath()));
}

TEST_F(DJUserDataLibraryTest, ASongWithoutIdentitySavesNothing)
{
    // Without a track there is no title ID to file an entry under, so the save is skipped and the
    // store stays unchanged.
    _deck.setSongTrack(nullptr);
    _library.saveAllKeyPathsOfTurntable(_deck);
    EXPECT_TRUE(_library.allSongsSettingsDictionary().empty());
    EXPECT_FALSE(_library.isDirty());
}

// The mirror in a folder another sync client keeps in step: each side's newer entry wins.
class DJUserDataLibraryCloudTest : public DJUserDataLibraryTest {
protected:
    DJUserDataLibraryCloudTest()
    {
        // The store was already built by the base fixture but has not read anything yet, so it
        // still picks up this folder.
        platform::Defaults::standard().setObjectForKey(Value(_cloud.path()), DJUserDataLibrary::kCloudFolderSetting);
    }
    ~DJUserDataLibraryCloudTest() override
    {
        platform::Defaults::standard().removeObjectForKey(DJUserDataLibrary::kCloudFolderSetting);
    }

    std::string cloudPath() const { return _cloud.pathOf(std::string(DJUserDataLibrary::kCloudFileName)); }
    /// A list of the store's format: entries (none: a removed entry) with their dates.
    static ValueDictionary listOf(const std::vector<std::tuple<std::string, Value, double>>& entries)
    {
        ValueDictionary songs;
        ValueDictionary dates;
        // The two conditions are independent. A none entry with date 300 leaves just the date,
        // which is how a removal is recorded, and a date of -1 leaves an entry without one.
        for (const auto& [key, entry, date] : entries) {
            if (!entry.isNone())
                songs[key] = entry;
            if (date >= 0.0)
                dates[key] = date;
        }
        return {{std::string(DJUserDataLibrary::kSongEntriesKey), songs}, {std::string(DJUserDataLibrary::kEntryDatesKey), dates}};
    }
    // Returns void because ASSERT_TRUE needs that. A failure ends this helper, not the test that
    // called it.
    static void write(const ValueDictionary& list, const std::string& path)
    {
        platform::FileManager::createFolder(std::filesystem::path(path).parent_path().string());
        ASSERT_TRUE(platform::PropertyList::writeFile(list, path, platform::PropertyList::Format::binary));
    }
    static Value songAt(const std::string& path, const std::string& key)
    {
        const auto file = platform::PropertyList::readFile(path);
        // Gives a text instead of none, so a missing or damaged file is not mistaken for a removed
        // entry.
        if (!file || !file->isDictionary())
            return Value("unreadable");
        return file->asDictionary().at(std::string(DJUserDataLibrary::kSongEntriesKey))[key];
    }

    qbtest::TemporaryFolder _cloud;
};

TEST_F(DJUserDataLibraryCloudTest, TheNewerSideOfAnEntryWinsBothWays)
{
    const Value mine(ValueDictionary{{"song.manualBpm", Value(120.0)}});
    const Value theirs(ValueDictionary{{"song.manualBpm", Value(128.0)}});
    const Value none;
    struct Case {
        const char* name;
        Value local;
        double localDate;  // -1: undated
        Value cloud;
        double cloudDate;
        Value expected;  // on both sides afterwards; none: removed on both
    };
    // The later date wins, for removals too: gone here at 300 beats a cloud entry from 200. A
    // dated or undated entry found on one side alone is copied to the other, and between two
    // undated ones the cloud's is taken. The last two rows hold a list and a text where a
    // dictionary belongs, and these lose to the local entry.
    const std::vector<Case> cases = {
        {"CloudNewer", mine, 100.0, theirs, 200.0, theirs},
        {"LocalNewer", mine, 200.0, theirs, 100.0, mine},
        {"OnlyInTheCloud", none, -1.0, theirs, 100.0, theirs},
        {"OnlyHere", mine, 100.0, none, -1.0, mine},
        {"RemovedHereLater", none, 300.0, theirs, 200.0, none},
        {"RemovedInTheCloudLater", mine, 200.0, none, 300.0, none},
        {"BothUndatedTheCloudsIsTaken", mine, -1.0, theirs, -1.0, theirs},
        // Another machine's entry of the wrong shape is never taken, and a newer one replaces it.
        {"LocalNewerThanAMalformedCloudEntry", mine, 200.0, Value(ValueArray{1.5, 0.0, 8.25}), 100.0, mine},
        {"LocalDatedTheMalformedCloudEntryUndated", mine, 100.0, Value("not a dictionary"), -1.0, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew each turn, which also clears the "song B" that the turn
        // before left in them.
        write(listOf({{"song A", c.local, c.localDate}}), libraryPath());
        write(listOf({{"song A", c.cloud, c.cloudDate}}), cloudPath());
        // A new store for each case, since a store that has already loaded would not read the new
        // files.
        DJUserDataLibrary store;
        // The merge has already happened in memory here, before anything is written back.
        EXPECT_EQ(store.objectForSongKey("song A"), c.expected) << "after loading";
        // Any change makes the next save mirror the store.
        store.setObjectForSongKey(Value(ValueDictionary{{"song.manualBpm", Value(90.0)}}), "song B");
        ASSERT_TRUE(store.synchronize());
        EXPECT_EQ(songAt(libraryPath(), "song A"), c.expected);
        // A removal must hold in both files; an entry left in one of them could return at the next
        // merge.
        EXPECT_EQ(songAt(cloudPath(), "song A"), c.expected);
        EXPECT_EQ(songAt(cloudPath(), "song B"), Value(ValueDictionary{{"song.manualBpm", Value(90.0)}}));
    }
}

TEST_F(DJUserDataLibraryCloudTest, AnEditIsDatedAndReachesTheCloudFileAtTheNextSave)
{
    set("song.cuePoints", Value(ValueArray{3.0, 7.0}));
    _library.saveAllKeyPathsOfTurntable(_deck);
    ASSERT_TRUE(_library.synchronize());
    EXPECT_EQ(songAt(cloudPath(), _track->titleID())["song.cuePoints"], deckValue("song.cuePoints"));
    const auto local = platform::PropertyList::readFile(libraryPath());
    ASSERT_TRUE(local && local->isDictionary());
    const Value date = local->asDictionary().at(std::string(DJUserDataLibrary::kEntryDatesKey))[_track->titleID()];
    // Dates are kept as seconds since the platform's reference date. A minute's tolerance allows
    // for a slow test run.
    EXPECT_NEAR(date.toDouble(), platform::Date::now().timeIntervalSinceReferenceDate(), 60.0);

    // A second machine's later edit of the same song comes back with the next load.
    write(listOf({{_track->titleID(), Value(ValueDictionary{{"song.cuePoints", Value(ValueArray{5.0})}}), date.toDouble() + 10.0}}),
          cloudPath());
    // The first store has loaded already, so another one is needed to read the changed cloud file.
    // The edit there is dated 10 seconds after the local one and therefore wins.
    DJUserDataLibrary later;
    later.applyAllSavedKeypathsToTurntable(_deck);
    // Stops the test before front() is called on an empty list, which would be undefined.
    ASSERT_FALSE(deckValue("song.cuePoints").asArray().empty());
    EXPECT_EQ(deckValue("song.cuePoints").asArray().front().toDouble(), 5.0);
}

TEST_F(DJUserDataLibraryCloudTest, AnUnreadableCloudFileIsLoggedAndLeftAsItIs)
{
    const std::string garbage = "bplist00 not a list";
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString(garbage), cloudPath()));
    // Counts only this thread's lines, as the test expects exactly two.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    set("song.manualBpm", Value(90.0f));
    _library.saveKeyPathsOfTurntable({"song.manualBpm"}, _deck);
    ASSERT_TRUE(_library.synchronize());
    EXPECT_EQ(log.count("Error parsing the cloud data as a mutable dictionary info:"), 2u) << "at the load and at the save";
    EXPECT_EQ(log.lines().size(), 2u);
    const auto kept = platform::FileManager::readFile(cloudPath());
    ASSERT_TRUE(kept);
    // Unlike a damaged local file, the cloud file is neither moved aside nor overwritten, since
    // other machines use it as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept->bytes()), kept->length()), garbage);
    // The trouble with the mirror does not hold up the local save, which still succeeds.
    EXPECT_EQ(songAt(libraryPath(), _track->titleID())["song.manualBpm"].toFloat(), 90.0f);
}

TEST_F(DJUserDataLibraryTest, WithoutAFolderNothingIsMirroredAndOneLineSaysSo)
{
    // This fixture sets no cloud folder itself; the key is removed in case the process already has
    // one.
    platform::Defaults::standard().removeObjectForKey(DJUserDataLibrary::kCloudFolderSetting);
    EXPECT_TRUE(DJUserDataLibrary::cloudFileLocation().empty());
    {
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        DJUserDataLibrary::logCloudMirror();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("The song settings are not mirrored: no folder is set in DJCloudMirrorFolder"), 1u);
    }
    set("song.manualBpm", Value(90.0f));
    _library.saveKeyPathsOfTurntable({"song.manualBpm"}, _deck);
    ASSERT_TRUE(_library.synchronize());
    // With no folder set, the mirror must not end up beside the local file instead.
    EXPECT_FALSE(platform::FileManager::exists(platform::ApplicationContainer::dataFolder() + "/" +
                                               std::string(DJUserDataLibrary::kCloudFileName)));

    const qbtest::TemporaryFolder folder;
    platform::Defaults::standard().setObjectForKey(Value(folder.path()), DJUserDataLibrary::kCloudFolderSetting);
    // A folder alone is not enough: the separate switch turns mirroring off although the folder is
    // still set.
    platform::Defaults::standard().setBoolForKey(false, DJUserDataLibrary::kCloudEnabledSetting);
    EXPECT_TRUE(DJUserDataLibrary::cloudFileLocation().empty()) << "switched off";
    // With the switch unset the location is back, so mirroring is on by default once a folder is
    // given.
    platform::Defaults::standard().removeObjectForKey(DJUserDataLibrary::kCloudEnabledSetting);
    EXPECT_EQ(DJUserDataLibrary::cloudFileLocation(), folder.pathOf(std::string(DJUserDataLibrary::kCloudFileName)));
    // The destructor of this fixture resets just the root folder, so the setting has to be cleared
    // here.
    platform::Defaults::standard().removeObjectForKey(DJUserDataLibrary::kCloudFolderSetting);
}

}  // namespace
