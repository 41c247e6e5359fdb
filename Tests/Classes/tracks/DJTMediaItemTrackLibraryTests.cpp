/*
 * Checks how media item tracks find their item in a music library, are archived, and are restored.
 * The fixture writes tagged files to a temporary folder, has a library index them and installs it
 * as the process-wide default, where restored tracks look for their item. Tests go both ways
 * through QBTrackFactory: an item or a stored dictionary becomes a track, and archivedTrack()
 * turns a track back into a dictionary. A file added later needs rescan() and then waitUntilIdle()
 * before it can be found.
 */
#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Classes/tracks/QBTrackFactory.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaQuery.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::Ref;
using platform::Value;

/// A music library of its own, indexed from tagged files, as the process's library.
class DJTMediaItemTrackLibraryTest : public ::testing::Test {
protected:
    // Uses EXPECT throughout, because the ASSERT macros return from the function, which a
    // constructor does not allow; a failed step is recorded and the set-up goes on.
    DJTMediaItemTrackLibraryTest()
    {
        // Two songs share the title Sunset and differ in their artist, so a search by title alone
        // could return the wrong one.
        for (const auto& [file, tags] : std::vector<std::pair<std::string, qbtest::TaggedAudioFiles::Tags>>{
                 {"Sunrise.mp3", {"Sunrise", "The Band", "Morning", "", "", 0, 1}},
                 {"Sunset.mp3", {"Sunset", "The Band", "Evening", "", "", 0, 2}},
                 {"Other Sunset.mp3", {"Sunset", "Someone Else", "", "", "", 0, 0}}})
            EXPECT_TRUE(qbtest::TaggedAudioFiles::write(folder.pathOf("Music/" + file), tags));
        library = platform::make<platform::MediaLibrary>(platform::MediaLibrary::Configuration{
            folder.pathOf("Music"), folder.pathOf("Documents"), folder.pathOf("index.sqlite")});
        EXPECT_TRUE(library->start());
        // The index has to be complete before a test queries it, or itemTitled() could miss a song
        // that is on disk.
        library->waitUntilIdle();
        platform::MediaLibrary::setDefaultMediaLibrary(library);
    }
    // Clears the process-wide library before the members are destroyed, so that later tests do not
    // search an index belonging to this fixture.
    ~DJTMediaItemTrackLibraryTest() override { platform::MediaLibrary::setDefaultMediaLibrary(nullptr); }
    // Goes through the items of a fresh query and returns the first whose title and artist both
    // match exactly. An empty artist finds a song without one, and no match gives null, which
    // callers have to check.
    Ref<platform::MediaItem> itemTitled(const std::string& title, const std::string& artist)
    {
        const Ref<platform::MediaQuery> query = platform::make<platform::MediaQuery>();
        for (const auto& item : query->items())
            if (item->title() == title && item->artist() == artist) return item;
        return nullptr;
    }

    // Declared before the library and so destroyed after it: the fixture drops its reference to
    // the library while the folder object still exists.
    qbtest::TemporaryFolder folder;
    Ref<platform::MediaLibrary> library;
};

TEST_F(DJTMediaItemTrackLibraryTest, ARestoredTrackFindsItsItemByPersistentIDElseByTitleAndArtist)
{
    const Ref<platform::MediaItem> sunrise = itemTitled("Sunrise", "The Band");
    const Ref<platform::MediaItem> sunset = itemTitled("Sunset", "The Band");
    ASSERT_TRUE(sunrise && sunset);
    const std::string sunriseID = DJTMediaItemTrack::persistentIDStringForNumber(sunrise->persistentID());
    // Row one: a known ID wins over an outdated stored name, and the item's own title is shown.
    // Row two: an unknown ID falls back to title and artist, which must pick The Band's Sunset and
    // not Someone Else's. Row three: nothing matches, so the stored name stays. Row four: with
    // nothing to search by, there is still a track, but it has no name.
    const struct {
        platform::ValueDictionary archive;
        std::string path;   // of the item found; empty for none
        std::string name;
    } cases[] = {
        {{{"Persistent ID", Value(sunriseID)}, {"Name", Value("Old Name")}}, sunrise->path(), "Sunrise"},
        {{{"Persistent ID", Value("DEAD")}, {"Name", Value("Sunset")}, {"Artist", Value("The Band")}}, sunset->path(), "Sunset"},
        {{{"Persistent ID", Value("DEAD")}, {"Name", Value("Gone")}, {"Artist", Value("Nobody")}}, "", "Gone"},
        {{{"Persistent ID", Value("DEAD")}}, "", ""},
    };
    for (const auto& c : cases) {
        const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(c.archive));
        ASSERT_TRUE(track);
        ASSERT_TRUE(dynamic_cast<DJTMediaItemTrack*>(track.get()));
        const auto* item = dynamic_cast<platform::MediaItem*>(track->mediaObject().get());
        EXPECT_EQ(item ? item->path() : std::string(), c.path) << c.name;
        // Availability and URL both hang on the item: without one the track is unavailable and its
        // URL equals a default-made one.
        EXPECT_EQ(track->isAvailable(), !c.path.empty());
        EXPECT_EQ(track->URL(), c.path.empty() ? platform::URL() : platform::URL::fileURL(c.path));
        EXPECT_EQ(track->name(), c.name);
    }
}

TEST_F(DJTMediaItemTrackLibraryTest, AnItemMakesATrackWithItsTagsAndItsArchiveHoldsThePersistentID)
{
    const Ref<platform::MediaItem> sunrise = itemTitled("Sunrise", "The Band");
    ASSERT_TRUE(sunrise);
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(sunrise));
    ASSERT_TRUE(dynamic_cast<DJTMediaItemTrack*>(track.get()));
    EXPECT_EQ(track->name(), "Sunrise");
    EXPECT_EQ(track->artist(), "The Band");
    EXPECT_EQ(track->album(), "Morning");
    EXPECT_EQ(track->persistentID(), Value(DJTMediaItemTrack::persistentIDStringForNumber(sunrise->persistentID())));
    const platform::ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
    EXPECT_EQ(archive.at("Persistent ID"), track->persistentID());
    // The live item must stay out of the archive; the persistent ID is enough to reach it again,
    // as the restored track shows.
    EXPECT_FALSE(archive.contains("mediaObject"));
    const Ref<QBTrack> restored = QBTrackFactory::trackForMediaObject(Value(archive));
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isEqual(*track));
    EXPECT_EQ(restored->URL(), sunrise->assetURL());
}

TEST_F(DJTMediaItemTrackLibraryTest, ATrackWithoutAnArtistIsStoredWithoutOneAndFoundAgainByItsTitle)
{
    // Written after the fixture's first indexing, so the library does not know this file until the
    // rescan.
    ASSERT_TRUE(qbtest::TaggedAudioFiles::write(folder.pathOf("Music/Lonely.mp3"), {"Lonely", "", "", "", "", 0, 0}));
    library->rescan();
    library->waitUntilIdle();
    const Ref<platform::MediaItem> lonely = itemTitled("Lonely", "");
    ASSERT_TRUE(lonely);
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(lonely));
    ASSERT_TRUE(track);
    platform::ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
    // An empty artist is left out of the archive, not stored as an empty string.
    EXPECT_FALSE(archive.contains("Artist"));
    EXPECT_EQ(archive.at("Name"), Value("Lonely"));

    // Stored under a persistent ID the library no longer knows, as written now and as older
    // archives wrote it (with an empty artist): both find the item by its title.
    archive["Persistent ID"] = Value("DEAD");
    platform::ValueDictionary older = archive;
    older["Artist"] = Value("");
    for (const platform::ValueDictionary& stored : {archive, older}) {
        const Ref<QBTrack> restored = QBTrackFactory::trackForMediaObject(Value(stored));
        ASSERT_TRUE(restored);
        const auto* item = dynamic_cast<platform::MediaItem*>(restored->mediaObject().get());
        EXPECT_EQ(item ? item->path() : std::string(), lonely->path()) << stored.contains("Artist");
        EXPECT_TRUE(restored->isAvailable());
        // Archiving a track restored from the older form drops the empty artist, so both forms end
        // up the same.
        EXPECT_FALSE(QBTrackFactory::archivedTrack(*restored).contains("Artist"));
    }
}

TEST_F(DJTMediaItemTrackLibraryTest, AMissingItemIsLookedForAgainOnlyOnceTheLibraryChanged)
{
    // Limited to the calling thread, so that lines logged by other threads during the rescan do
    // not enter the counts.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(
        Value(platform::ValueDictionary{{"Persistent ID", Value("DEAD")}, {"Name", Value("Late")}, {"Artist", Value("Newcomer")}}));
    ASSERT_TRUE(track);
    // A failed search is remembered: three questions lead to one search and one log line.
    for (int question = 0; question < 3; ++question) EXPECT_FALSE(track->mediaObject());
    EXPECT_FALSE(track->isAvailable());
    EXPECT_EQ(track->name(), "Late");
    EXPECT_EQ(log.count("the music library has no item for DEAD (Late)"), 1u);  // one search, not one a question

    // The song arrives: the library's new contents are searched.
    ASSERT_TRUE(qbtest::TaggedAudioFiles::write(folder.pathOf("Music/Late.mp3"), {"Late", "Newcomer", "", "", "", 0, 0}));
    library->rescan();
    library->waitUntilIdle();
    // The same track object is asked again, not a new one, so the earlier miss must not be kept
    // for good.
    const auto* item = dynamic_cast<platform::MediaItem*>(track->mediaObject().get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->path(), folder.pathOf("Music/Late.mp3"));
    EXPECT_TRUE(track->isAvailable());
    // Still the one line from the first search, since finding the item logs no further miss.
    EXPECT_EQ(log.count("has no item"), 1u);
}

}  // namespace
