/*
 * Runs the playlist picker against a fake streaming service and checks its rows, its checkmark and
 * what it reports to its delegate. Choosing a row either reports at once, as for "None" or a
 * playlist already loaded, or first requests the tracks and reports when they arrive. The fake can
 * hold back or fail a reply, which makes the waiting and the error state visible. A library of the
 * fixture's own stands in the shared place during each test.
 */
#include "Classes/iOS/screens/DJTSpotifyCollectionPickerController.h"

#include "Pellucor/model/VQTPellucor.h"
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/KWCSpotifyPlaylistsGroup.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Support/AlertViewRecorder.h"
#include "Support/CollectionPickRecorder.h"
#include "Support/FakeSpotifyWebAPI.h"

#include <gtest/gtest.h>

namespace {

using platform::Ref;
using platform::Value;
using qbtest::FakeSpotifyWebAPI;

constexpr const char* kPeakTracks = "/v1/users/dj/playlists/peak/tracks";

/// A signed-in user with the starred list and "Peak" (two tracks), in the shared library's
/// streaming source; alerts go to a recorder.
class DJTSpotifyCollectionPickerControllerTest : public ::testing::Test {
protected:
    // The member initialisers have saved the process's library by the time this body replaces it.
    // The lists are set before the new library is made, so its source finds them from the start.
    DJTSpotifyCollectionPickerControllerTest()
    {
        api.setList("/v1/users/dj/playlists", {FakeSpotifyWebAPI::playlist("starred", "Starred"), FakeSpotifyWebAPI::playlist("peak", "Peak")});
        api.setList(kPeakTracks, {FakeSpotifyWebAPI::trackEntry("t1", "One"), FakeSpotifyWebAPI::trackEntry("t2", "Two")});
        KWCPellucor::setSharedPellucor(platform::make<VQTPellucor>());  // the process's own comes back after
        platform::AlertPresenter::installed() = alerts.get();
    }
    // The recorder is taken out of the presenter slot and the former library put back while the
    // members are still alive.
    ~DJTSpotifyCollectionPickerControllerTest() override
    {
        platform::AlertPresenter::installed() = nullptr;
        KWCPellucor::setSharedPellucor(before);
    }
    // The picker gets the address of the recorder, which therefore has to outlive it. The 2 is a
    // grouping value that comes back unchanged in each pick.
    Ref<DJTSpotifyCollectionPickerController> picker(Value identifier = Value())
    {
        auto made = platform::make<DJTSpotifyCollectionPickerController>(&recorder, std::move(identifier), 2);
        // Asking for the view makes the picker load it, so the table exists before a test reads
        // rows or chooses one.
        made->view();
        return made;
    }
    static std::vector<std::string> labels(DJTSpotifyCollectionPickerController& shown)
    {
        std::vector<std::string> found;
        for (std::int64_t row = 0; row < shown.rowCount(); ++row) found.push_back(shown.labelAtIndex(row));
        return found;
    }
    static std::vector<std::int64_t> checkedRows(DJTSpotifyCollectionPickerController& shown)
    {
        std::vector<std::int64_t> rows;
        for (std::int64_t row = 0; row < shown.rowCount(); ++row)
            if (shown.isCheckedAtIndex(row)) rows.push_back(row);
        return rows;
    }
    // Calls the table's selection handler directly, without a touch.
    static void choose(DJTSpotifyCollectionPickerController& shown, std::int64_t row)
    {
        shown.didSelectRowAtIndexPath(*shown.tableView(), {0, row});
    }

    const Ref<KWCPellucor> before = KWCPellucor::sharedLibrary();
    FakeSpotifyWebAPI api;
    const Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
    qbtest::CollectionPickRecorder recorder;
};

TEST_F(DJTSpotifyCollectionPickerControllerTest, RowsAreNoneAndTheUsersPlaylistsWithTheChosenOneChecked)
{
    const auto shown = picker(Value("com.spotify.Playlist:spotify:user:dj:playlist:peak"));
    EXPECT_TRUE(dynamic_cast<KWCSpotifyPlaylistsGroup*>(shown->playlistsGroup().get()));
    EXPECT_EQ(labels(*shown), (std::vector<std::string>{"None", "Starred", "Peak"}));
    EXPECT_EQ(shown->tableView()->numberOfRowsInSection(0), 3);
    // "None" is identified by the number 1000, whereas playlists have text: a type prefix followed
    // by the playlist's own address.
    EXPECT_EQ(shown->identifierAtIndex(0), Value(std::int64_t{1000}));
    EXPECT_EQ(shown->identifierAtIndex(1), Value("com.spotify.StarredPlaylist:spotify:user:dj:playlist:starred"));
    EXPECT_EQ(shown->imageNameAtIndex(0), "");
    EXPECT_EQ(shown->imageNameAtIndex(1), DJTSpotifyCollectionPickerController::kStarredImageName);
    EXPECT_EQ(shown->imageNameAtIndex(2), DJTSpotifyCollectionPickerController::kPlaylistImageName);
    // "None" takes row 0, so a playlist's place in the list is one less than its row: row 2 is
    // item 1.
    EXPECT_EQ(DJTSpotifyCollectionPickerController::itemsIndexForRow(2), 1);
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{2}));
    const Ref<platform::TableViewCell> cell = shown->cellForRowAtIndexPath(*shown->tableView(), {0, 2});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::checkmark);
}

TEST_F(DJTSpotifyCollectionPickerControllerTest, SignedOutThePickerOffersNoneOnlyAndReportsIt)
{
    api.signOut();
    const auto shown = picker(Value(std::int64_t{1000}));
    EXPECT_EQ(labels(*shown), (std::vector<std::string>{"None"}));
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{0}));
    EXPECT_TRUE(api.requests().empty());
    choose(*shown, 0);
    ASSERT_EQ(recorder.picks.size(), 1u);
    // No value at all, which is different from a playlist that is loaded and empty.
    EXPECT_FALSE(recorder.picks[0].objects.has_value());
    EXPECT_EQ(recorder.picks[0].identifier, Value(std::int64_t{1000}));
    EXPECT_EQ(recorder.picks[0].name, "None");
    EXPECT_EQ(recorder.picks[0].grouping, 2);

    // Signing in while the picker shows brings the playlists in.
    api.signIn();
    // The same picker is asked again, so it has rebuilt its rows on the sign-in.
    EXPECT_EQ(labels(*shown), (std::vector<std::string>{"None", "Starred", "Peak"}));
}

TEST_F(DJTSpotifyCollectionPickerControllerTest, AChosenPlaylistSpinsUntilLoadedAndIsThenReported)
{
    const auto shown = picker();
    // Switched on only after the picker has its rows, so what is held back is the request for the
    // tracks.
    api.holding = true;
    choose(*shown, 2);
    EXPECT_TRUE(recorder.picks.empty());
    EXPECT_TRUE(shown->isShowingActivityIndicatorAtIndex(2));
    EXPECT_FALSE(shown->isShowingActivityIndicatorAtIndex(1));
    // No row was chosen beforehand, and the checkmark waits for the tracks just as the report
    // does.
    EXPECT_TRUE(checkedRows(*shown).empty());

    ASSERT_TRUE(api.deliver());
    ASSERT_EQ(recorder.picks.size(), 1u);
    const auto& pick = recorder.picks[0];
    EXPECT_EQ(pick.identifier, Value("com.spotify.Playlist:spotify:user:dj:playlist:peak"));
    EXPECT_EQ(pick.name, "Peak");
    EXPECT_EQ(pick.grouping, 2);
    ASSERT_TRUE(pick.objects.has_value());
    ASSERT_EQ(pick.objects->size(), 2u);
    EXPECT_EQ((*pick.objects)[1].as<KWCSpotifyMediaObject>()->identifier(), "spotify:track:t2");
    EXPECT_FALSE(shown->isShowingActivityIndicatorAtIndex(2));
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(shown->selectedGroupingType(), 2);

    // Chosen again, the loaded playlist is reported at once, with no new request.
    const std::size_t asked = api.requests().size();
    choose(*shown, 2);
    EXPECT_EQ(recorder.picks.size(), 2u);
    EXPECT_EQ(api.requests().size(), asked);
}

TEST_F(DJTSpotifyCollectionPickerControllerTest, APlaylistThatFailsToLoadShowsAnAlertAndChoosesNothing)
{
    // Only the tracks of this one playlist fail; the list of playlists still loads, so row 2 is
    // there to choose.
    api.failPath(kPeakTracks);
    const auto shown = picker(Value(std::int64_t{1000}));
    choose(*shown, 2);
    EXPECT_TRUE(recorder.picks.empty());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), "Playlist Not Loaded");
    EXPECT_EQ(alerts->shown[0]->message(), "Internal Server Error");
    EXPECT_EQ(alerts->shown[0]->cancelButtonTitle(), "OK");
    EXPECT_FALSE(shown->selectedPlaylistGroup());
    // The earlier choice stays checked, and its identifier stays the selected one.
    EXPECT_EQ(checkedRows(*shown), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(shown->selectedCollectionID(), Value(std::int64_t{1000}));
}

}  // namespace
