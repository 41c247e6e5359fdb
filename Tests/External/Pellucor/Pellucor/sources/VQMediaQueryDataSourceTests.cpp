/*
 * Questions a table data source that is fed by a media query, the way a table view would:
 * sections, rows, headers, index titles and cells. Most tests share one library of six songs and a
 * playlist, attached by the fixture's make(). A source answers nothing until load() has been
 * called and the main loop has run until its state is 2, which loads() waits for. Settings for
 * sorting and sections are made before load(). The last test opens libraries of its own, because
 * it checks that they are destroyed.
 */
#include "Pellucor/sources/VQMediaQueryDataSource.h"

#include "Pellucor/look/VQMediaDataSourceTableViewCell.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

// Stands in for a real cell and keeps what the data source hands it, so a test can see which
// entity was meant for which row.
class EntityCell : public TableViewCell, public VQMediaDataSourceTableViewCell {
    QB_OBJECT(EntityCell)
public:
    EntityCell() : TableViewCell("Entity") {}
    void setEntity(Ref<Object> entity) override { shown = std::move(entity); }
    void setIndexPath(const IndexPath& indexPath) override { row = indexPath; }
    Ref<Object> shown;
    IndexPath row;
};

const ClassInfo& EntityCell::staticClassInfo()
{
    // Built on the first call, which also asks for the base class's description, so the order in
    // which files are initialised does not matter.
    static const auto info = ClassInfo::describe<EntityCell>("EntityCell", TableViewCell::staticClassInfo());
    return info;
}

/// Three albums of two songs and a playlist, indexed once for the binary.
struct Library {
    // Declared before library, so the folder exists before the library is made and would be
    // removed after it.
    qbtest::TemporaryFolder folder;
    Ref<MediaLibrary> library;
    Library()
    {
        // The titles begin with A to F, one song for each letter, so grouping by title gives six
        // sections of one row. In Autumn the track numbers run against the file order: Banjo is
        // track 1 but comes second, which shows whether albums are sorted by track.
        const struct {
            const char* path;
            const char* title;
            const char* album;
            unsigned track;
        } songs[] = {{"1.mp3", "Cello", "Autumn", 2}, {"2.mp3", "Banjo", "Autumn", 1}, {"3.mp3", "Drums", "Winter", 1},
                     {"4.mp3", "Flute", "Winter", 2}, {"5.mp3", "Accordion", "Spring", 1}, {"6.mp3", "Erhu", "Spring", 2}};
        for (const auto& song : songs)
            qbtest::TaggedAudioFiles::write(folder.pathOf(std::string("Music/") + song.path), {song.title, "Ana", song.album, "Folk", "", 2000, song.track});
        // Written before the library starts, so its first scan finds the playlist along with the
        // songs. The entries are relative to the Music folder.
        folder.writeFile("Music/Set.m3u", "3.mp3\n1.mp3\n");
        library = make<MediaLibrary>(MediaLibrary::Configuration{folder.pathOf("Music"), folder.makeFolder("Documents"), folder.pathOf("index.sqlite")});
        library->start();
        // Without this wait a query could run against a half-filled index and the counts would
        // vary.
        library->waitUntilIdle();
    }
};

Library& sharedLibrary()
{
    // Never deleted, so the library is not taken down while other statics are being destroyed at
    // exit.
    static Library* library = new Library;
    return *library;
}

class VQMediaQueryDataSourceTest : public ::testing::Test {
protected:
    // The setting lives in the process-wide defaults and would otherwise carry over into the next
    // test.
    void TearDown() override { Defaults::standard().removeObjectForKey(VQMediaHideiTunesMatchItemsKey); }
    // Inside this class the name hides platform::make, which is why the calls below are written in
    // full.
    Ref<VQMediaQueryDataSource> make(std::int64_t grouping)
    {
        auto source = platform::make<VQMediaQueryDataSource>(platform::make<EntityCell>(), grouping, std::nullopt);
        source->setMediaLibrary(sharedLibrary().library);
        return source;
    }
    static bool loads(VQMediaQueryDataSource& source)
    {
        // State 2 is where both a first load, through 1, and a reload, through 3, end. load()
        // leaves state 2 before it returns, so a wait started after a reload cannot end on the old
        // result.
        return qbtest::MainLoopWaiter::runUntil([&] { return source.state() == 2; });
    }
    static std::string titleOf(const Ref<Object>& entity)
    {
        const auto* item = dynamic_cast<MediaItem*>(entity.get());
        // No song is called "?", so a missing entity or one of another class fails the comparison
        // without a null being followed.
        return item ? item->title() : "?";
    }
    Ref<TableView> table = platform::make<TableView>();
};

TEST_F(VQMediaQueryDataSourceTest, LoadsThenReloadsThroughItsStates)
{
    const auto songs = make(MediaQuery::title);
    std::vector<std::int32_t> states;
    const Observation watching = songs->observe(KeyPath("state"), Observe::none, [&](const Change&) { states.push_back(songs->state()); });
    songs->load();
    EXPECT_EQ(songs->numberOfSectionsInTableView(*table), 0);
    ASSERT_TRUE(loads(*songs));
    songs->load();
    EXPECT_EQ(songs->state(), 3);
    // A reload lets go of the old query at once, so nothing can be read from it between the two
    // loads.
    EXPECT_EQ(songs->query(), nullptr);
    ASSERT_TRUE(loads(*songs));
    // The first load gives 1 and 2, the reload 3 and 2. A repeated or skipped step would change
    // the list.
    EXPECT_EQ(states, (std::vector<std::int32_t>{1, 2, 3, 2}));
    // Not sorted, section mode 0: a row per song, the query's sections by first letter.
    EXPECT_EQ(songs->numberOfSectionsInTableView(*table), 6);
    EXPECT_EQ(*songs->titleForHeaderInSection(*table, 0), "A");
    EXPECT_EQ(songs->sectionIndexTitlesForTableView(*table), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    // Each letter has one section here, so the third index title leads to the third section.
    EXPECT_EQ(songs->sectionForSectionIndexTitle(*table, "C", 2), 2);
    const auto cell = dynamicRefCast<EntityCell>(songs->cellForRowAtIndexPath(*table, {1, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(titleOf(cell->shown), "Banjo");
    EXPECT_EQ(cell->row, (IndexPath{1, 0}));
}

TEST_F(VQMediaQueryDataSourceTest, SortingHidesHeadersAndIndexesTheSortedSections)
{
    const auto songs = make(MediaQuery::title);
    // Descending album titles give Winter, Spring, Autumn, hence the index W, S, A below.
    songs->setSortDescriptor(SortDescriptor(KeyPath("albumTitle"), SortDirection::descending));
    songs->setDisplaySectionsWhenSorted(true);
    songs->load();
    ASSERT_TRUE(loads(*songs));
    EXPECT_FALSE(songs->displaySections());
    // Sorting takes the headers away but keeps the sections, which the index titles still need as
    // targets.
    EXPECT_FALSE(songs->titleForHeaderInSection(*table, 0));
    EXPECT_EQ(songs->sectionIndexTitlesForTableView(*table), (std::vector<std::string>{"W", "S", "A"}));
    // Section 0 is Winter, with Drums and Flute, so a D means Drums comes first within it.
    EXPECT_EQ(titleOf(songs->entityAtIndexPath({0, 0})).substr(0, 1), "D");
    songs->setDisplaySectionsWhenSorted(false);
    songs->load();
    ASSERT_TRUE(loads(*songs));
    EXPECT_TRUE(songs->sectionIndexTitlesForTableView(*table).empty());
    // With the sections switched off, the six songs form one section and there is no index to
    // show.
    EXPECT_EQ(songs->numberOfSectionsInTableView(*table), 1);
    EXPECT_EQ(songs->numberOfRowsInSection(*table, 0), 6);
}

TEST_F(VQMediaQueryDataSourceTest, CollectionsAsSectionsAndPlaylistsAsThemselves)
{
    const auto albums = make(MediaQuery::album);
    // In mode 1 each album is a section and its songs are the rows. The albums come as Autumn,
    // Spring, Winter, so Winter is section 2.
    albums->setSectionMode(1);
    albums->setSectionTitleProperty("albumTitle");
    albums->load();
    ASSERT_TRUE(loads(*albums));
    EXPECT_EQ(*albums->titleForHeaderInSection(*table, 0), "Autumn");
    EXPECT_EQ(*albums->titleForHeaderInSection(*table, 2), "Winter");
    EXPECT_EQ(titleOf(albums->entityAtIndexPath({2, 0})), "Drums");
    EXPECT_EQ(albums->numberOfRowsInSection(*table, 2), 2);
    EXPECT_TRUE(albums->containsItemWithIndexPath({2, 1}));
    // Row 2 is just past Winter's two songs, and section 3 on the next line is just past the three
    // albums, so both limits are tested at their edge.
    EXPECT_FALSE(albums->containsItemWithIndexPath({2, 2}));
    EXPECT_FALSE(albums->containsItemWithIndexPath({3, 0}));
    EXPECT_EQ(albums->indexInItemsArrayForIndexPath({0, 1}), 1);  // Cello, after Banjo
    EXPECT_EQ(albums->indexInItemsArrayForIndexPath({9, 0}), VQMediaQueryDataSource::kNotFound);
    EXPECT_EQ(albums->entityAtIndexPath({2, 5}), nullptr);
    EXPECT_TRUE(albums->sectionIndexTitlesForTableView(*table).empty());

    const auto byName = make(MediaQuery::album);
    byName->load();
    ASSERT_TRUE(loads(*byName));
    // Without a section mode each album is a row, under the first letter of its title. A, S and W
    // make three sections, which puts Winter at the only row of section 2.
    EXPECT_EQ(byName->indexPathOfItemWithValue(Value("Winter"), "albumTitle"), (IndexPath{2, 0}));
    EXPECT_FALSE(byName->indexPathOfItemWithValue(Value("Summer"), "albumTitle"));

    const auto playlists = make(MediaQuery::playlist);
    playlists->load();
    ASSERT_TRUE(loads(*playlists));
    const auto cell = dynamicRefCast<EntityCell>(playlists->cellForRowAtIndexPath(*table, {0, 0}));
    ASSERT_NE(cell, nullptr);
    // The cell gets the playlist itself and not one of its songs, unlike the title query above,
    // whose cells get items.
    const auto* playlist = dynamic_cast<MediaPlaylist*>(cell->shown.get());
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->name(), "Set");
    EXPECT_EQ(playlist->count(), 2U);
}

TEST_F(VQMediaQueryDataSourceTest, TheHidingSettingReloadsAtOnceAndLibraryChangesOnlyMarkWhenNotShown)
{
    const auto songs = make(MediaQuery::title);
    songs->registerForPellucorChanges();
    songs->load();
    ASSERT_TRUE(loads(*songs));
    Defaults::standard().setBoolForKey(true, VQMediaHideiTunesMatchItemsKey);
    // Checked before the main loop runs again, so the reload must have begun while the setting was
    // being written.
    EXPECT_EQ(songs->state(), 3);
    ASSERT_TRUE(loads(*songs));
    EXPECT_EQ(songs->representativeItems().size(), 6U);  // no item is a cloud item

    NotificationCenter::defaultCenter().post(MediaLibrary::kDidChangeNotification);
    // No table is showing this source, so a library change leaves the loaded query in use and only
    // notes that a reload is due.
    EXPECT_TRUE(songs->requiresReload());
    EXPECT_EQ(songs->state(), 2);
    EXPECT_NE(songs->query(), nullptr);
}

TEST_F(VQMediaQueryDataSourceTest, AnswersNothingBeforeItHasLoaded)
{
    const auto songs = make(MediaQuery::title);
    // load() is never called in this test. A table may ask this early, so the source has to answer
    // with zero, null or not found instead of reaching for a query it does not have.
    EXPECT_EQ(songs->numberOfSectionsInTableView(*table), 0);
    EXPECT_EQ(songs->entityAtIndexPath({0, 0}), nullptr);
    EXPECT_FALSE(songs->containsItemWithIndexPath({0, 0}));
    EXPECT_EQ(songs->indexInItemsArrayForIndexPath({0, 0}), VQMediaQueryDataSource::kNotFound);
    EXPECT_FALSE(songs->indexPathOfItemWithValue(Value("x"), "title"));
    EXPECT_TRUE(songs->displaySections());
    EXPECT_TRUE(songs->displayIndexList());
}

TEST_F(VQMediaQueryDataSourceTest, AClosedListAndItsLibraryLeaveNothingOfThemAlive)
{
    // A library that only reads its index, as at a start before the scan; opened three times.
    qbtest::TemporaryFolder folder;
    // The index file outlives the three rounds, each of which opens it with a new library.
    const std::string index = folder.pathOf("index.sqlite");
    {
        // Writes the index directly, without any audio files. The inner block destroys the writer
        // before the first library opens the same file.
        Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(index);
        ASSERT_TRUE(writer) << writer.error().description();
        for (int i = 0; i < 40; ++i) {
            MusicLibraryRecord record;
            record.relativePath = "Crate/" + std::to_string(i) + ".mp3";
            // The ID is worked out from the root and the path, so the path has to be set first.
            // The 40 paths differ, which keeps the records apart.
            record.persistentID = MusicLibraryRecord::persistentIDFor(record.root, record.relativePath);
            record.tags.title = "Song " + std::to_string(i);
            (*writer)->write(std::move(record));
        }
        (*writer)->waitUntilWritten();
    }
    for (int round = 0; round < 3; ++round) {
        // Declared outside the block that owns the objects, so that it can still be asked about
        // them once their owners are gone.
        std::vector<Weak<Object>> opened;
        {
            const auto library = platform::make<MediaLibrary>(MediaLibrary::Configuration{"", "", index});
            ASSERT_TRUE(library->start());
            // No cell is passed, since this test reads entities directly and asks for no cells.
            const auto songs = platform::make<VQMediaQueryDataSource>(nullptr, MediaQuery::title, std::nullopt);
            songs->setMediaLibrary(library);
            songs->load();
            ASSERT_TRUE(loads(*songs)) << round;
            ASSERT_EQ(songs->representativeItems().size(), 40U) << round;
            // Weak references watch the objects without owning them; a Ref stored here would
            // itself keep them alive and the check below could not pass.
            opened = {Weak<Object>(library), Weak<Object>(songs), Weak<Object>(songs->query())};
            for (const Ref<Object>& item : songs->representativeItems()) opened.emplace_back(item);
            // Asks for every row as a scrolling table would, so that anything the source creates
            // or caches for a row is also watched.
            for (std::int64_t section = 0; section < songs->numberOfSectionsInTableView(*table); ++section)
                for (std::int64_t row = 0; row < songs->numberOfRowsInSection(*table, section); ++row)
                    opened.emplace_back(songs->entityAtIndexPath({section, row}));
        }
        // Whatever another thread still hands over to the main queue is let through first.
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] {
            // lock() gives null once the last strong reference is gone. A cycle among library,
            // source, query and items would leave at least one object alive, and the wait would
            // run out.
            return std::all_of(opened.begin(), opened.end(), [](const Weak<Object>& object) { return !object.lock(); });
        })) << "round " << round;
    }
}

}  // namespace
