// Saving history sets as playlists of the streaming service and sharing their links, over a
// fake service whose exports end when the test says and a share sheet that records.
#include "Classes/decks/history/QBHistoryController.h"

#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/model/DJModel.h"
#include "Support/AlertViewRecorder.h"
#include "Support/FakePlaylistExportService.h"
#include "Support/ShareSheetRecorder.h"
#include "Support/ListTestTracks.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Services/ShareSheet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Ref;
using Playlist = QBPlaylistExportService::Playlist;
using Outcome = QBPlaylistExportService::Outcome;

using FakeExportService = qbtest::FakePlaylistExportService;

using RecordingShareSheet = qbtest::ShareSheetRecorder;

/// Turns the main loop until what was posted to it so far has run.
void runPostedBlocks()
{
    // The main queue runs its blocks in the order they were posted, so once this marker has run,
    // each block posted before it has run too.
    bool reached = false;
    platform::DispatchQueue::main().async([&reached] { reached = true; });
    // A failed ASSERT leaves just this helper, not the test that called it; the caller goes on
    // with its next line.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&reached] { return reached; }));
}

// Puts the fakes into the program-wide slots for the length of one test, and takes them out again.
// The Refs held as members keep the fakes alive while the slots point at them.
class QBHistoryPlaylistTest : public ::testing::Test {
protected:
    QBHistoryPlaylistTest()
    {
        model->init();
        QBTrackArchiver::installed() = archiver.get();
        QBPlaylistExportService::installed() = service.get();
        platform::ShareSheet::installed() = sheet.get();
        platform::AlertPresenter::installed() = alerts.get();
        // Made last, when the model is initialised and the slots are filled. The clock lambda
        // reads `now` at each call, so a test could move the time by assigning that member.
        history = platform::make<QBHistoryController>(*model, folder.pathOf("Sets"), [this] { return now; });
    }
    ~QBHistoryPlaylistTest() override
    {
        // The order matters: exports a test left open are ended first, as the wait for the queue
        // could otherwise not return. Then the blocks they posted to the main loop run while the
        // fixture they refer to still exists.
        service->finishAll();
        QBHistoryController::exportQueue()->waitUntilAllOperationsAreFinished();
        runPostedBlocks();
        // The slots are emptied after the draining above, so that late callbacks still find the
        // fakes they need.
        platform::AlertPresenter::installed() = nullptr;
        platform::ShareSheet::installed() = nullptr;
        QBPlaylistExportService::installed() = nullptr;
        QBTrackArchiver::installed() = nullptr;
    }

    void record(int count)
    {
        // `recorded` counts on over several calls: record(10) and then record(3) gives "Track 0"
        // to "Track 9" and then "Track 10" to "Track 12", so no name comes twice in a test.
        for (int i = 0; i < count; ++i) history->addTrack(*qbtest::ListTestTrack::named("Track " + std::to_string(recorded++)));
    }
    // Dereferences the current session without a check; the tests that use it record at least one
    // track beforehand.
    QBHistorySession& session() { return *history->currentSession(); }
    /// Saves the session and ends the export with `outcome`; answers whether the callback came.
    bool saveAndFinish(const Outcome& outcome)
    {
        bool called = false;
        // The callback writes to a local of this method, which is why the posted blocks are run
        // below before it returns.
        QBHistoryController::saveSessionAsSpotifyPlaylist(session(), [&called](const auto&, const auto&) { called = true; });
        // Ends the newest export, so that a second or third save in the same test does not touch
        // those already finished. With no export started, size() - 1 would wrap around.
        service->finish(service->exports.size() - 1, outcome);
        runPostedBlocks();
        return called;
    }
    // An outcome of success: a playlist and no error. The name in it is the one the service
    // reports, independent of the session's name.
    static Outcome playlist(const std::string& uri) { return Outcome{Playlist{uri, "Friday"}, std::nullopt}; }

    qbtest::TemporaryFolder folder;
    platform::Date now = platform::Date::from1970(1797371880.0);
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    Ref<FakeExportService> service = platform::make<FakeExportService>();
    Ref<RecordingShareSheet> sheet = platform::make<RecordingShareSheet>();
    Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
    // Left empty here and filled in the constructor's body, because it has to come after
    // model->init(). As it is declared after `model`, it is destroyed before the model it refers
    // to.
    Ref<QBHistoryController> history;
    int recorded = 0;
};

TEST_F(QBHistoryPlaylistTest, ThePlaylistNameIsTheTrimmedSessionNameOfAtMost255Characters)
{
    // The limit counts characters and not bytes: 300 of these are 600 bytes, and the 255 that are
    // kept are 510 bytes, with no character cut in half.
    std::string accented;
    for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";   // é, two bytes each
    const struct {
        std::string name;
        std::string playlist;
    } cases[] = {
        {"  Friday night \n", "Friday night"},
        {" \t\n ", "Unnamed Playlist"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {accented, accented.substr(0, 510)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QBHistoryController::playlistNameForSessionName(c.name), c.playlist);
    }
    // The table tests the naming alone; this part shows that a real save sends the name made from
    // the session.
    record(1);
    session().setName("Friday night");
    ASSERT_TRUE(saveAndFinish(playlist("spotify:playlist:abc")));
    EXPECT_EQ(service->exports[0].request.playlistName, "Friday night");
}

TEST_F(QBHistoryPlaylistTest, ASecondSaveAddsOnlyTheTracksPlayedSinceTheFirst)
{
    // Ten tracks have the indexes 0 to 9. The first request carries -1, which stands for nothing
    // saved yet, and the index kept after it is 9.
    record(10);
    ASSERT_TRUE(saveAndFinish(playlist("spotify:playlist:abc")));
    EXPECT_EQ(service->exports[0].request.lastTrackIndex, -1);
    EXPECT_FALSE(service->exports[0].request.existingPlaylistURL);
    EXPECT_EQ(service->exports[0].request.tracks.size(), 10u);
    EXPECT_EQ(QBHistoryController::savedSpotifyPlaylistURLForSession(session())->absoluteString(), "spotify:playlist:abc");
    EXPECT_EQ(QBHistoryController::savedSpotifyPlaylistLastTrackIndexForSession(session()), 9);

    // The session now holds 13 tracks. The request passes on the kept index 9 and the kept
    // playlist, and after it the index moves to 12.
    record(3);
    ASSERT_TRUE(saveAndFinish(playlist("spotify:playlist:abc")));
    EXPECT_EQ(service->exports[1].request.lastTrackIndex, 9);
    EXPECT_EQ(service->exports[1].request.existingPlaylistURL->absoluteString(), "spotify:playlist:abc");
    EXPECT_EQ(QBHistoryController::savedSpotifyPlaylistLastTrackIndexForSession(session()), 12);

    // With the kept link and index gone, the same 13 tracks start over: the request is like that
    // of a first save and names no existing playlist.
    QBHistoryController::clearSavedSpotifyInfoForSession(session());
    ASSERT_TRUE(saveAndFinish(playlist("spotify:playlist:new")));
    EXPECT_EQ(service->exports[2].request.lastTrackIndex, -1);
    EXPECT_FALSE(service->exports[2].request.existingPlaylistURL);
}

TEST_F(QBHistoryPlaylistTest, TracksRecordedWhileAnExportRunsAreLeftForTheNextSave)
{
    // Four tracks, indexes 0 to 3, are there when the export starts. The two added while it runs
    // get 4 and 5, yet the index kept at the end is 3. Taking the session's last index at the end
    // instead would skip those two in the next save.
    record(4);
    bool called = false;
    QBHistoryController::saveSessionAsSpotifyPlaylist(session(), [&called](const auto&, const auto&) { called = true; });
    record(2);
    service->finish(0, playlist("spotify:playlist:abc"));
    runPostedBlocks();
    ASSERT_TRUE(called);
    EXPECT_EQ(QBHistoryController::savedSpotifyPlaylistLastTrackIndexForSession(session()), 3);
}

TEST_F(QBHistoryPlaylistTest, AFailedOrCancelledExportChangesNothing)
{
    // First the failure: the error reaches the callback, and no playlist link is kept for the
    // session.
    record(2);
    std::optional<platform::Error> reported;
    QBHistoryController::saveSessionAsSpotifyPlaylist(session(), [&reported](const auto&, const auto& error) { reported = error; });
    service->finish(0, Outcome{std::nullopt, platform::Error("The playlist could not be made")});
    runPostedBlocks();
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->description(), "The playlist could not be made");
    EXPECT_FALSE(QBHistoryController::savedSpotifyPlaylistURLForSession(session()));

    bool called = false;
    QBHistoryController::saveSessionAsSpotifyPlaylist(session(), [&called](const auto&, const auto&) { called = true; });
    // The operation is cancelled before the service answers with a playlist. That late success
    // must neither call back nor be kept, so the last index is still -1.
    service->exports[1].operation->cancel();
    service->finish(1, playlist("spotify:playlist:abc"));
    runPostedBlocks();
    EXPECT_FALSE(called);
    EXPECT_EQ(QBHistoryController::savedSpotifyPlaylistLastTrackIndexForSession(session()), -1);
}

TEST_F(QBHistoryPlaylistTest, AnErrorOfAPlainSaveIsShownAsAnAlert)
{
    // Without a callback there is nobody to hand the error to, so its description becomes the
    // title of an alert.
    record(1);
    QBHistoryController::saveSessionAsSpotifyPlaylist(session());
    service->finish(0, Outcome{std::nullopt, platform::Error("Not signed in")});
    runPostedBlocks();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), "Not signed in");
    EXPECT_TRUE(sheet->shared.empty());
}

TEST_F(QBHistoryPlaylistTest, WithoutAValidStreamingSessionSavingIsNotOfferedAndFails)
{
    service->sessionValid = false;
    EXPECT_FALSE(QBHistoryController::canSaveSessionsAsSpotifyPlaylist());
    service->sessionValid = true;
    EXPECT_TRUE(QBHistoryController::canSaveSessionsAsSpotifyPlaylist());

    // Having no service at all counts like having no valid session. The fixture's Ref keeps the
    // fake alive, so its list of exports can still be checked below.
    QBPlaylistExportService::installed() = nullptr;
    EXPECT_FALSE(QBHistoryController::canSaveSessionsAsSpotifyPlaylist());
    record(1);
    std::optional<platform::Error> reported;
    QBHistoryController::saveSessionAsSpotifyPlaylist(session(), [&reported](const auto&, const auto& error) { reported = error; });
    // Checked without turning the main loop: when there is no service, the error is reported
    // before the save returns.
    EXPECT_TRUE(reported);
    EXPECT_TRUE(service->exports.empty());
}

TEST_F(QBHistoryPlaylistTest, SharingASessionOffersThePublicLinkWithOneTextPerChannel)
{
    record(3);
    QBHistoryController::shareSession(session());
    // The name mixes markup characters with format specifiers, so that both escaping and use as a
    // format string would show in the texts.
    service->finish(0, Outcome{Playlist{"spotify:playlist:abc", "Tom & <Jerry> %@ %d"}, std::nullopt});
    runPostedBlocks();
    // Asserted and not just expected, since the next line takes the first element.
    ASSERT_EQ(sheet->shared.size(), 1u);
    const platform::ShareRequest& request = sheet->shared[0];
    EXPECT_EQ(request.link.absoluteString(), "https://open.example/playlist/abc?a=1&b=2");
    ASSERT_EQ(request.texts.size(), 4u);
    // The name is an argument, never a format: "%@ %d" stays as it was typed.
    EXPECT_NE(request.texts.at(platform::ShareChannel::twitter).find("Tom & <Jerry> %@ %d"), std::string::npos);
    EXPECT_NE(request.texts.at(platform::ShareChannel::message).find("Tom & <Jerry> %@ %d"), std::string::npos);
    // The mail is plain text: the name stands as it was typed, nothing escaped.
    const std::string& mail = request.texts.at(platform::ShareChannel::mail);
    EXPECT_NE(mail.find("Tom & <Jerry> %@ %d"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("&amp;"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("<html>"), std::string::npos) << mail;
    // The sheet gets the item provider and the program's own destinations.
    EXPECT_TRUE(request.itemSource);
    EXPECT_EQ(request.activities.size(), 2u);
    EXPECT_EQ(request.analyticsParameters.at("Kind").asString(), "Playlist");
    EXPECT_EQ(request.analyticsParameters.at("Playlist Title").asString(), "Tom & <Jerry> %@ %d");
}

TEST_F(QBHistoryPlaylistTest, ALinkWithoutAPublicOneSharesNothingAndAMissingNameIsUnknown)
{
    // This kind of link has no public counterpart, so the sheet is not opened, even though a name
    // was given.
    QBHistoryController::shareSpotifyURL(platform::URL::fromString("spotify:album:abc"), "Friday");
    EXPECT_TRUE(sheet->shared.empty());
    // A playlist link without a name is still shared; the missing name shows in the analytics as
    // "Unknown".
    QBHistoryController::shareSpotifyURL(platform::URL::fromString("spotify:playlist:abc"), std::nullopt);
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(sheet->shared[0].analyticsParameters.at("Playlist Title").asString(), "Unknown");
}

}  // namespace
