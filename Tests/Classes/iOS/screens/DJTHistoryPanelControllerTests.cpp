#include "Classes/iOS/screens/DJTHistoryPanelController.h"

#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Services/ShareSheet.h"
#include "Platform/UI/TextInputAlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TableView.h"

#include "Support/AlertViewRecorder.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/FakePlaylistExportService.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/ShareSheetRecorder.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Ref;

// Shared setup for the panel tests. The panels are not handed the history made here: they come
// from a static call, and the tests then watch them follow changes to this history.
class HistoryPanelsTest : public qbtest::GuiApplicationSuite {
protected:
    HistoryPanelsTest()
    {
        // The order matters: the root has to point at the temporary folder before the data folder
        // is created, and both come before the history, so that it starts with no sets from an
        // earlier run. Members are initialized before this body, so home already has its path.
        platform::ApplicationContainer::setRootOverride(home.path());
        platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        platform::AlertPresenter::installed() = alerts.get();
        history = make<QBHistoryController>();
    }
    ~HistoryPanelsTest() override
    {
        // Teardown runs in reverse: the history goes while its folder and the alert recorder still
        // stand, then the recorder is uninstalled before the member that owns it is destroyed.
        history = nullptr;
        platform::AlertPresenter::installed() = nullptr;
        platform::ApplicationContainer::setRootOverride({});
    }
    // Makes a playable file track by writing a very short WAV of one channel with 441 equal
    // samples. The file's base name becomes the track's name, so track("E") writes E.wav and is
    // later found as "E".
    Ref<QBTrack> track(const std::string& name)
    {
        return DJTFileTrack::trackWithURL(platform::URL::fileURL(files.writeWav(name + ".wav", {std::vector<float>(441, 0.1f)})));
    }
    /// A stored set of `tracks`, named `name`, and a new current set after it.
    void storeSet(const std::string& name, std::initializer_list<const char*> tracks)
    {
        // A current set that already exists is reused, so tracks added before this call would land
        // in the stored set too.
        history->createCurrentSessionIfNeeded();
        for (const char* title : tracks) history->currentSession()->addTrack(*track(title), 1);
        // Naming has to come before addSession, because afterwards currentSession() no longer
        // means the set just filled.
        history->currentSession()->setName(name);
        history->addSession();
    }
    // Reads the labels through the panel's own data source methods, not through cells on screen,
    // so the result does not depend on scrolling or layout. A section without rows gives an empty
    // list.
    std::vector<std::string> rowTexts(platform::TableViewController& panel, std::int64_t section)
    {
        std::vector<std::string> texts;
        const Ref<platform::TableView> table = panel.tableView();
        for (std::int64_t row = 0; row < panel.numberOfRowsInSection(*table, section); ++row)
            texts.push_back(panel.cellForRowAtIndexPath(*table, {section, row})->textLabel()->text());
        return texts;
    }

    // Declared first, so it is destroyed last of these members: the folder outlives the audio
    // files, the recorder and the history.
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles files;
    Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
    Ref<QBHistoryController> history;
};

TEST_F(HistoryPanelsTest, TheCurrentSetShowsItsTracksNewestFirstAndAPreviousSetInPlayedOrder)
{
    storeSet("Friday", {"A", "B", "C"});
    history->createCurrentSessionIfNeeded();
    for (const char* title : {"D", "E"}) history->currentSession()->addTrack(*track(title), 1);

    const auto current = DJTHistorySessionPanelController::currentHistorySessionController();
    // Selecting the earlier-sets row pushes a panel, so the current set's panel needs a navigation
    // controller, here with that panel as its root.
    const auto navigation = make<platform::NavigationController>(current);
    current->view();
    current->viewWillAppear(false);
    // Section 0 holds the tracks of the current set, section 1 the single row that leads to the
    // earlier sets.
    ASSERT_EQ(current->numberOfSectionsInTableView(*current->tableView()), 2) << "with an earlier set, its row";
    // D was added before E, so newest first puts E in row 0 and D in row 1.
    EXPECT_EQ(current->trackForRow(0)->name(), "E");
    EXPECT_EQ(current->trackForRow(1)->name(), "D");
    // Added to the history behind the panel's back: no reload is requested here, so the panel has
    // to notice the change itself and move F to row 0.
    history->currentSession()->addTrack(*track("F"), 2);
    EXPECT_EQ(current->tableView()->numberOfRowsInSection(0), 3) << "a newly played track arrives";
    EXPECT_EQ(current->trackForRow(0)->name(), "F");

    // The earlier sets, without the current one; a row opens its set in played order.
    current->didSelectRowAtIndexPath(*current->tableView(), {1, 0});
    const auto sets = platform::dynamicRefCast<DJTHistoryPanelController>(navigation->topViewController());
    ASSERT_TRUE(sets);
    sets->view();
    EXPECT_TRUE(sets->hideCurrentSession());
    // The list leaves out the current set, hence one row fewer than the history counts.
    EXPECT_EQ(rowTexts(*sets, 0).size(), history->countOfSessions() - 1);
    EXPECT_EQ(rowTexts(*sets, 0).front(), "Friday");
    sets->didSelectRowAtIndexPath(*sets->tableView(), {0, 0});
    const auto friday = platform::dynamicRefCast<DJTHistorySessionPanelController>(navigation->topViewController());
    ASSERT_TRUE(friday);
    friday->view();
    EXPECT_EQ(friday->numberOfSectionsInTableView(*friday->tableView()), 1) << "no earlier-sets row away from the root";
    // Friday was filled as A, B, C. Played order gives A in row 0; the newest-first order of the
    // current set would give C.
    EXPECT_EQ(friday->trackForRow(0)->name(), "A");
    current->viewDidDisappear(false);
}

TEST_F(HistoryPanelsTest, RenamingTakesAFreeNameAndRefusesTheNameOfAnotherSet)
{
    storeSet("Friday", {"A"});
    history->createCurrentSessionIfNeeded();
    history->currentSession()->addTrack(*track("B"), 1);
    const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
    panel->view();
    panel->viewWillAppear(false);
    panel->a_rename();
    ASSERT_TRUE(panel->nameField());
    // "Friday" already belongs to the stored set, so finishing must raise an alert and leave the
    // rename open.
    panel->nameField()->setText("Friday");
    panel->finishRenaming();
    ASSERT_EQ(alerts->shown.size(), 1u) << "a set of that name exists";
    EXPECT_NE(alerts->shown[0]->message().find("Friday"), std::string::npos);
    EXPECT_TRUE(panel->nameField()) << "the field stays for another name";
    // The blanks around the name are deliberate: the stored name and the title must both come out
    // as "Saturday" without them.
    panel->nameField()->setText("  Saturday  ");
    panel->finishRenaming();
    EXPECT_FALSE(panel->nameField());
    EXPECT_EQ(history->currentSession()->name(), "Saturday");
    EXPECT_EQ(panel->title(), "Saturday");
    panel->viewDidDisappear(false);
}

// Without a streaming session no track can be saved, so a row offers no saving; a streaming
// track's row offers to share its public page, a file's only to load it.
TEST_F(HistoryPanelsTest, AStreamingTracksRowSharesItsPublicPageAndAFilesRowOnlyLoads)
{
    const auto recorder = make<qbtest::ShareSheetRecorder>();
    // The recorder takes the place of the share sheet, so a share ends up in its list and can be
    // inspected.
    platform::ShareSheet::installed() = recorder.get();
    auto song = make<QBCSpotifyTrack>();
    song->identifier = "4uLU6hMCjMI75M1A2tKUQC";
    song->uri = "spotify:track:4uLU6hMCjMI75M1A2tKUQC";
    song->name = "Intro";
    song->consolidatedArtists = "The Band";
    // The streaming track is built from a hand-filled song, so its name, artists and identifier
    // are known and can be looked for in the share request below.
    const auto streaming = DJSpotifyMediaObjectTrack::trackWithMediaObject(platform::Value(make<KWCSpotifyMediaObject>(song, nullptr)));
    ASSERT_TRUE(streaming);
    history->createCurrentSessionIfNeeded();
    history->currentSession()->addTrack(*track("Kick"), 1);
    history->currentSession()->addTrack(*streaming, 2);
    const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
    panel->view();
    panel->viewWillAppear(false);
    const std::string share = platform::LocalizedStrings::main().localizedString("SpotifyShareAction");
    const std::string load = platform::LocalizedStrings::main().localizedString("Load");

    // Kick was added first, so newest first puts it in row 1 and the streaming track in row 0.
    panel->didSelectRowAtIndexPath(*panel->tableView(), {0, 1});
    ASSERT_TRUE(panel->alert());
    EXPECT_EQ(panel->alert()->otherButtonTitles(), (std::vector<std::string>{load}));
    // Closes this alert by Cancel, so that the alert checked next belongs to the other row.
    panel->alert()->clickButtonAtIndex(panel->alert()->cancelButtonIndex());

    panel->didSelectRowAtIndexPath(*panel->tableView(), {0, 0});
    ASSERT_TRUE(panel->alert());
    EXPECT_EQ(panel->alert()->otherButtonTitles(), (std::vector<std::string>{share, load}));
    // The titles were just checked to be share, then load, so the first other button is the share
    // button.
    panel->alert()->clickButtonAtIndex(panel->alert()->firstOtherButtonIndex());
    // The click itself shares nothing yet. The request only appears once the main loop has run,
    // which is why the wait follows.
    EXPECT_TRUE(recorder->shared.empty()) << "after the answer has gone";
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !recorder->shared.empty(); }));
    const platform::ShareRequest& request = recorder->shared.front();
    EXPECT_EQ(request.link.absoluteString(), "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC");
    EXPECT_EQ(request.analyticsParameters.at("Kind"), platform::Value("Track"));
    // The expected title is built from the same localized format with the song's name and artists,
    // so the check holds in whichever language is loaded.
    const std::string title = platform::format(platform::LocalizedStrings::main().localizedString("spotifyShareTrackTitle"), "Intro", "The Band");
    EXPECT_EQ(request.analyticsParameters.at("Track Title"), platform::Value(title));
    EXPECT_NE(request.texts.at(platform::ShareChannel::twitter).find(title), std::string::npos);
    const std::string& mail = request.texts.at(platform::ShareChannel::mail);
    EXPECT_NE(mail.find(title), std::string::npos);
    EXPECT_NE(mail.find(request.link.absoluteString()), std::string::npos);

    // A file track has no public page: sharing it offers nothing.
    panel->shareTrack(*track("Snare"));
    // Proving that nothing happens needs a marker: this block is queued behind whatever shareTrack
    // may have put on the main queue. Once it has run, a share queued there would have been
    // recorded, yet the count must still be 1.
    bool reached = false;
    platform::DispatchQueue::main().async([&reached] { reached = true; });
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&reached] { return reached; }));
    EXPECT_EQ(recorder->shared.size(), 1u);
    panel->viewDidDisappear(false);
    // The recorder is local to this test, so it is uninstalled before it goes out of scope.
    platform::ShareSheet::installed() = nullptr;
}

TEST_F(HistoryPanelsTest, AnEmptySetShowsItsPlaceholderAndNothingToExport)
{
    // No set is stored and no track is added beforehand, so the panel has to cope with a history
    // that has nothing to show.
    const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
    panel->view();
    panel->viewWillAppear(false);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(panel->numberOfSectionsInTableView(*panel->tableView()), 1) << "no earlier sets";
    EXPECT_FALSE(panel->exportButton()->isEnabled());
    EXPECT_FALSE(panel->shareButton()->isEnabled());
    panel->viewDidDisappear(false);
}

/// The panel of the current set with a streaming service that takes playlists.
class HistoryExportTest : public HistoryPanelsTest {
protected:
    // The base constructor has already run, so the history exists before the service is installed;
    // tests create their panel later and find both in place.
    HistoryExportTest() { QBPlaylistExportService::installed() = service.get(); }
    ~HistoryExportTest() override
    {
        // Tests may leave exports unanswered. They are answered first, because an operation still
        // waiting for its answer could hold up the queue; then the queue drains, and only after
        // that is the service uninstalled.
        service->finishAll();
        QBHistoryController::exportQueue()->waitUntilAllOperationsAreFinished();
        QBPlaylistExportService::installed() = nullptr;
    }
    /// The name dialog on screen: `name` typed, then OK (when it may) or Cancel.
    bool answer(const std::string& name, bool ok = true)
    {
        // False means that no dialog is up or that OK is disabled. In the second case the dialog
        // stays open with the typed text, so the next call can go on with it.
        if (!panel->renameAlertView()) return false;
        // Holds its own reference, since the click can make the panel drop or replace its dialog
        // while this one is still in use.
        const Ref<platform::TextInputAlertView> dialog = panel->renameAlertView();
        dialog->textField()->setText(name);
        if (ok && !dialog->isFirstOtherButtonEnabled()) return false;
        dialog->clickButtonAtIndex(ok ? dialog->firstOtherButtonIndex() : dialog->cancelButtonIndex());
        return true;
    }
    // Expected titles are looked up by key, so the checks do not depend on the language of the
    // test run.
    static std::string text(const char* key) { return platform::LocalizedStrings::main().localizedString(key); }

    Ref<qbtest::FakePlaylistExportService> service = make<qbtest::FakePlaylistExportService>();
    Ref<DJTHistorySessionPanelController> panel;
};

TEST_F(HistoryExportTest, ExportAsksForThePlaylistsNameFirstAndANewNameMakesANewPlaylist)
{
    storeSet("Friday", {"A"});
    history->createCurrentSessionIfNeeded();
    panel = DJTHistorySessionPanelController::currentHistorySessionController();
    const auto navigation = make<platform::NavigationController>(panel);
    panel->view();
    panel->viewWillAppear(false);
    ASSERT_TRUE(panel->newSessionButton());
    EXPECT_FALSE(panel->newSessionButton()->isEnabled()) << "a set without tracks starts no new one";
    EXPECT_FALSE(panel->exportButton()->isEnabled());
    // The panel is already on screen, so this one track must enable both buttons without the view
    // being loaded again.
    history->currentSession()->addTrack(*track("B"), 1);
    EXPECT_TRUE(panel->newSessionButton()->isEnabled());
    EXPECT_TRUE(panel->exportButton()->isEnabled());

    panel->a_export();
    ASSERT_TRUE(panel->renameAlertView());
    const Ref<platform::TextInputAlertView> dialog = panel->renameAlertView();
    EXPECT_EQ(dialog->title(), text("spotifySavePlaylist"));
    EXPECT_EQ(dialog->otherButtonTitles(), std::vector<std::string>{text("OK")});
    EXPECT_EQ(dialog->textField()->text(), "") << "the untouched current set has no name of the user's";
    // A name of blanks alone leaves OK disabled, so the helper returns false and the same dialog
    // takes the next answer.
    EXPECT_FALSE(answer("  ")) << "OK waits for a name";
    // OK is enabled for "Friday", since it is not blank. The clash with the stored set only shows
    // after the click, and the dialog returns with a message naming it.
    ASSERT_TRUE(answer("Friday"));
    ASSERT_TRUE(panel->renameAlertView()) << "the dialog comes back for a name another set has";
    EXPECT_NE(panel->renameAlertView()->message().find("Friday"), std::string::npos);
    EXPECT_TRUE(service->exports.empty());
    ASSERT_TRUE(answer("Saturday"));
    EXPECT_FALSE(panel->renameAlertView());
    EXPECT_EQ(history->currentSession()->name(), "Saturday");
    ASSERT_EQ(service->exports.size(), 1u);
    EXPECT_EQ(service->exports[0].request.playlistName, "Saturday");
    // Answers the first export with a playlist address, which the second export is expected to
    // carry as its existing playlist.
    service->finish(0, {QBPlaylistExportService::Playlist{"spotify:playlist:sat", "Saturday"}, std::nullopt});
    // Lets the main queue run up to this marker, so that work the answer has queued there is done
    // before the next export starts.
    bool reached = false;
    platform::DispatchQueue::main().async([&reached] { reached = true; });
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&reached] { return reached; }));

    // The same name adds to the playlist saved before; another name makes another playlist.
    panel->a_export();
    EXPECT_EQ(panel->renameAlertView()->textField()->text(), "Saturday");
    ASSERT_TRUE(answer("Saturday"));
    ASSERT_EQ(service->exports.size(), 2u);
    ASSERT_TRUE(service->exports[1].request.existingPlaylistURL);
    EXPECT_EQ(service->exports[1].request.existingPlaylistURL->absoluteString(), "spotify:playlist:sat");
    panel->a_export();
    // The helper still types "Sunday" and returns true, because Cancel was clicked; the typed name
    // must reach neither the set nor the service.
    ASSERT_TRUE(answer("Sunday", false));
    EXPECT_EQ(service->exports.size(), 2u) << "Cancel exports nothing";
    EXPECT_EQ(history->currentSession()->name(), "Saturday");
    panel->a_export();
    ASSERT_TRUE(answer("Sunday"));
    ASSERT_EQ(service->exports.size(), 3u);
    EXPECT_FALSE(service->exports[2].request.existingPlaylistURL);
    // "Sunday" differs from the saved "Saturday", so the request carries the new name and no
    // existing playlist, although this set has been saved before.
    EXPECT_EQ(service->exports[2].request.playlistName, "Sunday");
    panel->viewDidDisappear(false);
}

TEST_F(HistoryExportTest, ShareAsksForANameOnlyForASetNeverSavedAndTheNewSetButtonIsDimmedUntilItPlays)
{
    history->createCurrentSessionIfNeeded();
    history->currentSession()->addTrack(*track("A"), 1);
    panel = DJTHistorySessionPanelController::currentHistorySessionController();
    const auto navigation = make<platform::NavigationController>(panel);
    navigation->view()->setFrame({0, 0, 320, 480});
    panel->view();
    panel->viewWillAppear(false);
    panel->a_share();
    ASSERT_TRUE(panel->renameAlertView()) << "a set never saved gets its name first";
    EXPECT_TRUE(service->exports.empty());
    ASSERT_TRUE(answer("Warm-up"));
    // Naming the set leads straight to an export: sharing goes through the same service as saving.
    ASSERT_EQ(service->exports.size(), 1u) << "sharing saves the set";
    // Once this answer has been handled, the set counts as saved; the marker below gives the main
    // queue time for that before sharing again.
    service->finish(0, {QBPlaylistExportService::Playlist{"spotify:playlist:wu", "Warm-up"}, std::nullopt});
    bool reached = false;
    platform::DispatchQueue::main().async([&reached] { reached = true; });
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&reached] { return reached; }));
    panel->a_share();
    EXPECT_FALSE(panel->renameAlertView()) << "a saved set is shared at once";
    // The second share exports again without a dialog, which takes the count from 1 to 2.
    EXPECT_EQ(service->exports.size(), 2u);

    // The new-set button: a new set starts, the panel follows it, and the button waits again.
    ASSERT_TRUE(panel->newSessionButton());
    EXPECT_TRUE(panel->newSessionButton()->isEnabled());
    // Sends the control event of a tap, so the button's own wiring is tested and not just the
    // method behind it.
    panel->newSessionButton()->sendActionsForControlEvents(platform::ControlEvent::touchUpInside, nullptr);
    // Compares the objects themselves, not their names: the panel must have switched to the very
    // set the history now calls current.
    EXPECT_EQ(panel->session().get(), history->currentSession().get());
    EXPECT_FALSE(panel->newSessionButton()->isEnabled()) << "the new set has no tracks";
    panel->viewDidDisappear(false);
}

}  // namespace
