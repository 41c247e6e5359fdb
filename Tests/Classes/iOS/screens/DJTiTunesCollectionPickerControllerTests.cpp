/*
 * Runs the collection picker over a real media library that has scanned a temporary folder, and
 * reads back its rows, check marks and reported picks. A test writes the songs with fill() if it
 * wants them, then calls startLibrary(), and only then makes a picker: the picker is handed no
 * library, so the process's default one must already be in place and finished with its scan. Picks
 * reach the fixture's recorder, while labels and check marks are read from the picker's own row
 * methods.
 */
#include "Classes/iOS/screens/DJTiTunesCollectionPickerController.h"

#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/View.h"
#include "Support/CollectionPickRecorder.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::Ref;
using platform::Value;

using PickRecorder = qbtest::CollectionPickRecorder;

/// A music library of its own as the process's library: three songs on two albums, a playlist
/// of one song and one of two.
class DJTiTunesCollectionPickerControllerTest : public ::testing::Test {
protected:
    // Must run before startLibrary(), whose wait covers only the files already in the folder. It
    // returns void because a failing ASSERT_TRUE leaves the function with a plain return.
    void fill()
    {
        for (const auto& [file, tags] : std::vector<std::pair<std::string, qbtest::TaggedAudioFiles::Tags>>{
                 {"a.mp3", {"A", "Band", "First", "", "", 0, 1}},
                 {"b.mp3", {"B", "Band", "First", "", "", 0, 2}},
                 {"c.mp3", {"C", "Other", "Second", "", "", 0, 1}}})
            ASSERT_TRUE(qbtest::TaggedAudioFiles::write(folder.pathOf("Music/" + file), tags));
        // The two-song playlist names b before a, so a pick that starts with "B" proves that the
        // playlist's order is kept, not the order of the titles.
        folder.writeFile("Music/Solo.m3u", "c.mp3\n");
        folder.writeFile("Music/Warm up.m3u", "b.mp3\na.mp3\n");
    }
    // The wait lets the scan end before the library becomes the default, so no picker sees it half
    // filled.
    void startLibrary()
    {
        library = platform::make<platform::MediaLibrary>(platform::MediaLibrary::Configuration{
            folder.pathOf("Music"), folder.pathOf("Documents"), folder.pathOf("index.sqlite")});
        ASSERT_TRUE(library->start());
        library->waitUntilIdle();
        platform::MediaLibrary::setDefaultMediaLibrary(library);
    }
    // Runs before the members are destroyed, so the process is not left with this test's library
    // as its default once the folder is gone.
    ~DJTiTunesCollectionPickerControllerTest() override { platform::MediaLibrary::setDefaultMediaLibrary(nullptr); }
    // The picker gets a plain pointer to the recorder, a fixture member that outlives the pickers
    // held in a test's body. The view is asked for here because the tests go on to use its table.
    Ref<DJTiTunesCollectionPickerController> picker(Value identifier, std::int32_t grouping)
    {
        auto made = platform::make<DJTiTunesCollectionPickerController>(&recorder, std::move(identifier), grouping);
        made->view();
        return made;
    }
    static std::vector<std::string> labels(DJTiTunesCollectionPickerController& shown)
    {
        std::vector<std::string> found;
        for (std::int64_t row = 0; row < shown.rowCount(); ++row) found.push_back(shown.labelForMediaCollectionAtIndex(row));
        return found;
    }
    // Gives a list, not one row, so a second check mark left behind would show up.
    static std::vector<std::int64_t> checkedRows(DJTiTunesCollectionPickerController& shown)
    {
        std::vector<std::int64_t> rows;
        for (std::int64_t row = 0; row < shown.rowCount(); ++row)
            if (shown.isCheckedAtIndex(row)) rows.push_back(row);
        return rows;
    }
    // Calls the table's selection callback directly; no touch is involved and the section is 0.
    static void choose(DJTiTunesCollectionPickerController& shown, std::int64_t row)
    {
        shown.didSelectRowAtIndexPath(*shown.tableView(), {0, row});
    }

    // Declared before the library so that it is destroyed after it: the files outlast the
    // fixture's hold on the library.
    qbtest::TemporaryFolder folder;
    Ref<platform::MediaLibrary> library;
    PickRecorder recorder;
};

TEST_F(DJTiTunesCollectionPickerControllerTest, PlaylistRowsCountTheirSongsAndAlbumRowsNameTheirArtists)
{
    fill();
    startLibrary();
    // Grouping 2 is neither playlists (0) nor albums (1); the picker comes up with 0.
    const auto shown = picker(Value(), 2);
    EXPECT_EQ(shown->currentGroupingType(), 0);
    EXPECT_EQ(labels(*shown), (std::vector<std::string>{"None", "Music", "Solo", "Warm up"}));
    EXPECT_EQ(shown->detailLabelForMediaCollectionAtIndex(0), std::nullopt);
    EXPECT_EQ(shown->detailLabelForMediaCollectionAtIndex(1), "3 Songs");
    EXPECT_EQ(shown->detailLabelForMediaCollectionAtIndex(2), "1 Song");
    // These two rows have fixed identifiers, 1000 for "None" and 1111 for "Music", which the other
    // tests use to recognise or preselect them.
    EXPECT_EQ(shown->persistentIDForMediaCollectionAtIndex(0), Value(std::int64_t{1000}));
    EXPECT_EQ(shown->persistentIDForMediaCollectionAtIndex(1), Value(std::int64_t{1111}));
    // An empty identifier checks nothing, not even "None".
    EXPECT_TRUE(checkedRows(*shown).empty());

    shown->setCurrentGroupingType(1);
    EXPECT_EQ(labels(*shown), (std::vector<std::string>{"None", "First", "Second"}));
    EXPECT_EQ(shown->detailLabelForMediaCollectionAtIndex(1), "Band");
    EXPECT_EQ(shown->detailLabelForMediaCollectionAtIndex(2), "Other");
}

TEST_F(DJTiTunesCollectionPickerControllerTest, AChoiceIsCheckedOnlyInItsOwnGroupingAndReported)
{
    fill();
    startLibrary();
    const auto shown = picker(Value(), 0);
    choose(*shown, 3);
    ASSERT_EQ(recorder.picks.size(), 1u);
    const PickRecorder::Pick& pick = recorder.picks.back();
    EXPECT_EQ(pick.name, "Warm up");
    EXPECT_EQ(pick.grouping, 0);
    ASSERT_TRUE(pick.objects);
    ASSERT_EQ(pick.objects->size(), 2u);
    EXPECT_EQ(pick.objects->front().as<platform::MediaItem>()->title(), "B");
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{3}));
    const Ref<platform::TableViewCell> cell = shown->cellForRowAtIndexPath(*shown->tableView(), {0, 3});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::checkmark);

    // The choice stays with the grouping it was made in: row 3 is unchecked among the albums and
    // checked again on return.
    shown->setCurrentGroupingType(1);
    EXPECT_TRUE(checkedRows(*shown).empty());
    shown->setCurrentGroupingType(0);
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{3}));

    // "None" reports a null list of objects, and unlike a playlist its check mark shows in the
    // other grouping too.
    choose(*shown, 0);
    EXPECT_FALSE(recorder.picks.back().objects);
    EXPECT_EQ(recorder.picks.back().identifier, Value(std::int64_t{1000}));
    shown->setCurrentGroupingType(1);
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{0}));

    // Row 1 is now an album, so the pick carries grouping 1 and the two songs of "First".
    choose(*shown, 1);
    EXPECT_EQ(recorder.picks.back().name, "First");
    EXPECT_EQ(recorder.picks.back().grouping, 1);
    EXPECT_EQ(recorder.picks.back().objects->size(), 2u);
    EXPECT_EQ(shown->selectedGroupingType(), 1);
}

TEST_F(DJTiTunesCollectionPickerControllerTest, WithoutSongsMusicIsListedAndGivesNoMediaObjects)
{
    // fill() is left out, so the library has no songs.
    startLibrary();
    const auto shown = picker(Value(std::int64_t{1111}), 0);
    EXPECT_EQ(labels(*shown), (std::vector<std::string>{"None", "Music"}));
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(shown->detailLabelForMediaCollectionAtIndex(1), "0 Songs");
    choose(*shown, 1);
    ASSERT_EQ(recorder.picks.size(), 1u);
    // With nothing to play the list is null, not empty, though the pick is still reported by name.
    EXPECT_FALSE(recorder.picks.back().objects);
    EXPECT_EQ(recorder.picks.back().name, "Music");
}

}  // namespace
