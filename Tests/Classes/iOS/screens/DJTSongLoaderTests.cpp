/*
 * Loads files, library items, bundled sounds and pasted audio onto the decks of the shared model
 * and checks what the deck then holds, what the call returned and which alert came up. Loads are
 * asked for through QBSongLoader, while the DJTSongLoader singleton is addressed directly for its
 * current alert and the pasteboard. Some requests are accepted at once and finish later, so those
 * tests run the main loop until the track or the alert appears. The model, the loader, the
 * defaults and the alert presenter outlive a single test, so the fixture empties the decks and
 * resets the rest around each one.
 */
#include "Classes/iOS/screens/DJTSongLoader.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/libraries/QBRecording.h"
#include "Classes/iOS/screens/QBSongLoader.h"
#include "Classes/core/Mixer.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBAVAssetExporter.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWTiTunesMediaObject.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/SystemVersion.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Pasteboard.h"
#include "Support/AlertViewRecorder.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SharedDecks.h"
#include "Support/TemporaryFolder.h"
#include "Support/MovieFixtureFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using platform::Ref;
using platform::Value;

namespace {

using RecordingAlertPresenter = qbtest::AlertViewRecorder;

/// A container of its own for the exported copies, put back however the test ends.
struct ExportContainer {
    // Members are constructed before this body runs, so home has its path ready although it is
    // declared last.
    ExportContainer() { platform::ApplicationContainer::setRootOverride(home.path()); }
    // The decks let go of the exported copies first, then the exporter forgets them. The folder
    // itself goes only after this body, with the home member.
    ~ExportContainer()
    {
        qbtest::emptySharedDecks();
        QBAVAssetExporter::forgetRecentExports();
        platform::ApplicationContainer::setRootOverride({});
    }
    qbtest::TemporaryFolder home;
};

/// Deck 1 of the shared model, audio set up, alerts recorded; every deck empty again after.
class DJTSongLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slot takes a plain pointer. The presenter member keeps the object alive, and
        // TearDown clears the slot before that member is destroyed.
        platform::AlertPresenter::installed() = presenter.get();
        // While this is false, a load is put off and tried again later instead of reaching the
        // deck.
        model().setAudioSetupInitialized(true);
        resetDecks();
    }
    void TearDown() override
    {
        // An alert still open would stay the current one of the shared loader, so it is closed
        // while the recorder is still installed.
        loader().dismissCurrentAlertAnimated(false);
        platform::AlertPresenter::installed() = nullptr;
        platform::Defaults::standard().removeObjectForKey("DJLockActiveTable");
        resetDecks();
        // One test switches this off and may stop before it is on again.
        model().setAudioSetupInitialized(true);
        // The condition is never met, so this simply runs the main loop for 10 ms and lets work
        // that is already queued finish inside this test.
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    static DJModel& model() { return DJModel::sharedDJModel(); }
    static DJTSongLoader& loader() { return DJTSongLoader::sharedInstance(); }
    static Turntable& deck() { return *model().turntable1(); }
    static void resetDecks() { qbtest::emptySharedDecks(); }
    // An empty deck has no song, and that gives null here instead of a crash.
    static Ref<QBTrack> deckTrack() { return deck().song() ? deck().song()->track() : nullptr; }
    std::string song(const std::string& name) { return files.writeWav(name, {std::vector<float>(4410, 0.25f)}); }
    /// A loaded deck that plays and is heard (the crossfader in the middle), for the lock question.
    void playOnDeck()
    {
        // At either end of the crossfader one side may be silent, and the lock question concerns a
        // deck that can be heard.
        model().mixer()->setMasterCrossfade(0.5f);
        // The callers have the lock on already, yet this load raises no question, because the
        // empty deck is not playing yet.
        ASSERT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(song("playing.wav"))), deck(), true));
        // A load leaves the deck marked as loading, and a deck in that state refuses the next
        // load. The flags are set by hand to stand for a finished load.
        deck().setLoading(false);
        deck().song()->setLoadingSuccess(true);
        deck().setIsPlaying(true);
        const Mixer& mixer = *model().mixer();
        // Checked here because the lock tests mean nothing with a silent deck. The message prints
        // each mixer value that may explain a failure.
        ASSERT_TRUE(model().isTurntableAudible(&deck()))
            << "crossfader " << mixer.masterCrossfade() << ", curve " << mixer.masterCrossfadeStyle() << ", side "
            << mixer.crossfadeAssignmentForChannel(1) << ", fader " << mixer.audibleVolumeForChannel(1);
    }

    Ref<RecordingAlertPresenter> presenter = platform::make<RecordingAlertPresenter>();
    qbtest::AudioFixtureFiles files;
};

TEST_F(DJTSongLoaderTest, LoadsAFileOntoTheDeck)
{
    const std::string path = song("one.wav");
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(path)), deck(), true));
    ASSERT_TRUE(deckTrack());
    EXPECT_EQ(deckTrack()->URL(), platform::URL::fileURL(path));
    // The call returns with the track on the deck but the loading still under way.
    EXPECT_TRUE(deck().loading());
    EXPECT_FALSE(deck().loadingAnimating());
    // Carries the last argument of the call; a load made without errors leaves it false.
    EXPECT_TRUE(deckTrack()->showLoadingError());
    EXPECT_TRUE(presenter->shown.empty());
}

TEST_F(DJTSongLoaderTest, ARecordingLoadsOntoTheInactiveDeck)
{
    QBSongLoaderCommands::applicationLoader() = &loader();   // other suites install their own
    const std::string path = song("My Set.wav");
    // Both decks are picked before the load, so the checks do not depend on which one counts as
    // active afterwards.
    Turntable& inactive = *model().inactiveTurntable();
    Turntable& active = *model().activeTurntable();
    // The recording is given no deck: it goes through the application loader installed above,
    // which picks one.
    EXPECT_TRUE(platform::make<QBRecording>(path)->load());
    ASSERT_TRUE(inactive.song() && inactive.song()->track());
    EXPECT_EQ(inactive.song()->track()->URL(), platform::URL::fileURL(path));
    EXPECT_TRUE(inactive.song()->track()->showLoadingError());
    // The active deck may well be empty, so each link is tested before the URL is compared.
    const bool activeHoldsIt = active.song() && active.song()->track() &&
                               active.song()->track()->URL() == platform::URL::fileURL(path);
    EXPECT_FALSE(activeHoldsIt);
}

TEST_F(DJTSongLoaderTest, RetriesEachSecondUntilTheAudioSetupIsDone)
{
    model().setAudioSetupInitialized(false);
    const std::string path = song("later.wav");
    // True means that the request was accepted, not that the track is on the deck.
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(path)), deck(), true));
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(deckTrack());
    model().setAudioSetupInitialized(true);
    // The retry runs on the main loop, so the track appears some turns after the flag is set and
    // not at once.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([] { return deckTrack() != nullptr; }));
    EXPECT_EQ(deckTrack()->URL(), platform::URL::fileURL(path));
}

TEST_F(DJTSongLoaderTest, ABusyDeckRefusesASecondLoad)
{
    // Either flag alone makes the deck busy. The first is cleared before the second is set, so
    // each refusal has one cause. A refusal is silent: no alert is expected.
    deck().setLoadingAnimating(true);
    EXPECT_FALSE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(song("a.wav"))), deck(), true));
    deck().setLoadingAnimating(false);
    deck().setLoading(true);
    EXPECT_FALSE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(song("b.wav"))), deck(), true));
    EXPECT_FALSE(deckTrack());
    EXPECT_TRUE(presenter->shown.empty());
}

TEST_F(DJTSongLoaderTest, WithTheLockOnAnAudibleDeckIsLoadedOnlyAfterYes)
{
    platform::Defaults::standard().setBoolForKey(true, "DJLockActiveTable");
    playOnDeck();
    const Ref<QBTrack> playing = deckTrack();
    const auto next = Value(platform::URL::fileURL(song("next.wav")));
    // No comes first because it leaves the playing track in place for the second pass. After a
    // yes, the track to compare with would be gone.
    for (const bool yes : {false, true}) {
        presenter->shown.clear();
        // True already, although only the question has been put.
        EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(next, deck(), true));
        ASSERT_EQ(presenter->shown.size(), 1u);
        const Ref<platform::AlertView> question = presenter->shown.front();
        EXPECT_EQ(question->tag(), DJTSongLoader::kLockQuestionAlertTag);
        EXPECT_EQ(question->title(), "The Left Deck Is Playing");
        EXPECT_EQ(loader().currentAlertView().get(), question.get());
        EXPECT_EQ(deckTrack().get(), playing.get());  // nothing loads before the answer
        // Yes is the alert's cancel button and no is its first other button, the reverse of what
        // the names suggest.
        question->clickButtonAtIndex(yes ? question->cancelButtonIndex() : question->firstOtherButtonIndex());
        EXPECT_FALSE(loader().currentAlertView());
        // After no, the track is still the same object, so both sides are true; after yes, both
        // are false.
        EXPECT_EQ(deckTrack().get() == playing.get(), !yes);
    }
}

TEST_F(DJTSongLoaderTest, WithoutErrorsNeitherAvailabilityNorTheLockIsChecked)
{
    platform::Defaults::standard().setBoolForKey(true, "DJLockActiveTable");
    playOnDeck();
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(song("quiet.wav"))), deck(), false));
    EXPECT_TRUE(presenter->shown.empty());
    ASSERT_TRUE(deckTrack());
    EXPECT_FALSE(deckTrack()->showLoadingError());
}

TEST_F(DJTSongLoaderTest, WhatCannotBePlayedGivesTheNotAvailableNotice)
{
    const platform::LogCapture log;
    const auto web = Value(platform::URL::fromString("https://example.com/a.mp3"));
    // The load fails either way; the last argument only decides whether the user is told.
    EXPECT_FALSE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(web, deck(), false));
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_FALSE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(web, deck(), true));
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown.front()->tag(), DJTSongLoader::kNotAvailableAlertTag);
    EXPECT_EQ(presenter->shown.front()->title(), "Track Not Available");
    // The notice names the last part of the path, not the whole address.
    EXPECT_EQ(presenter->shown.front()->message(), "“a.mp3” is not audio that quib can read: it is no sound file, or it is damaged.");
    // An index of -1 means that there is no such button. The notice for protected songs uses that
    // button for its help link.
    EXPECT_EQ(presenter->shown.front()->cancelButtonIndex(), -1);  // no help page to point to
    EXPECT_FALSE(deckTrack());
    // Presenting the library first closes the alert, without acting on it.
    EXPECT_TRUE(loader().dismissCurrentAlertAnimated(true));
    // The first call reports that it closed an alert. The second has none left to close and
    // returns false.
    EXPECT_EQ(presenter->dismissed.size(), 1u);
    EXPECT_FALSE(loader().dismissCurrentAlertAnimated(true));
}

TEST_F(DJTSongLoaderTest, AMusicLibraryItemThatCannotPlayGivesTheNoticeWithItsHelpPage)
{
    const ExportContainer container;
    const platform::SystemVersion::Override oldSystem(900.0);   // library items are exported first
    platform::MusicLibraryRecord record;
    record.persistentID = 0x60AE;
    record.relativePath = "gone.mp3";
    record.tags.durationSeconds = 1.0;
    const auto item = platform::make<platform::MediaItem>(record, files.folder().pathOf("gone.mp3"));   // its file went
    const std::string page = QBAppUtilities::makerWebSite() + (QBDeviceInfo::iPad() ? "/quib-ipad/drm" : "/quib-iphone/drm");
    std::vector<platform::URL> opened;
    // Opened addresses are collected here instead of going to a browser. The former launcher is
    // kept and put back at the end, because this one refers to a local list.
    const platform::URLOpener::Launcher desktop = platform::URLOpener::setLauncher([&](const platform::URL& url) {
        opened.push_back(url);
        return true;
    });
    const auto expectNoticeWithHelpPage = [&](platform::AlertView& alert) {
        EXPECT_EQ(alert.tag(), DJTSongLoader::kNotAvailableAlertTag);
        EXPECT_EQ(alert.title(), "Cannot Load Track");
        EXPECT_EQ(alert.message(), "This song is protected against copying, and quib cannot play it.");
        EXPECT_EQ(alert.cancelButtonTitle(), "Learn more");
        EXPECT_EQ(alert.otherButtonTitles(), (std::vector<std::string>{"OK"}));
        const std::string link = alert.associatedValue("url").toString();
        EXPECT_EQ(link, QBAppUtilities::taggedURLForURLCampaign(page, "faq"));
        // The check runs twice over the same list, so what the first click opened must not count
        // for the second.
        opened.clear();
        alert.clickButtonAtIndex(alert.cancelButtonIndex());
        EXPECT_EQ(opened, (std::vector<platform::URL>{platform::URL::fromString(link)}));
    };

    // The export finds nothing to copy.
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(item), deck(), true));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !presenter->shown.empty(); }));
    ASSERT_EQ(presenter->shown.size(), 1u);
    expectNoticeWithHelpPage(*presenter->shown.front());
    // A track over the framework's object of the same item.
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(platform::make<KWTiTunesMediaObject>(item, nullptr)));
    ASSERT_TRUE(track);
    presenter->shown.clear();
    // Asks for the notice directly, with no load, to show that a track wrapped around the item
    // leads to the same text and link.
    loader().showTrackNotAvailableAlertForTrack(track.get());
    ASSERT_EQ(presenter->shown.size(), 1u);
    expectNoticeWithHelpPage(*presenter->shown.front());
    platform::URLOpener::setLauncher(desktop);
}

TEST_F(DJTSongLoaderTest, ABundledSoundLoadsFromTheBundleAndAMissingOneGivesTheNotice)
{
    const std::string kick = "Samples/1 Essentials/Kick.wav";
    const Value present(platform::ValueDictionary{{"filename", Value(kick)}});
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(present, deck(), true));
    ASSERT_TRUE(deckTrack());
    EXPECT_EQ(deckTrack()->className(), "DJTBundledTrack");
    // The name in the dictionary is relative to the bundle's resource folder.
    EXPECT_EQ(deckTrack()->URL(), platform::URL::fileURL(platform::Bundle::main().resourcePath() + "/" + kick));
    EXPECT_EQ(deck().song()->URL(), deckTrack()->URL());
    EXPECT_TRUE(presenter->shown.empty());

    // The first load leaves the deck loading, and a busy deck would refuse the second one
    // silently, without the notice expected here.
    resetDecks();
    // Keeps to messages of this thread, so that other threads do not disturb the count of one.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const Value missing(platform::ValueDictionary{{"filename", Value("Samples/1 Essentials/Gone.wav")}});
    EXPECT_FALSE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(missing, deck(), true));
    // The log has the whole relative path, while the alert below names only the file.
    EXPECT_EQ(log.count("Error: Samples/1 Essentials/Gone.wav missing in bundle"), 1u);
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown.front()->tag(), DJTSongLoader::kNotAvailableAlertTag);
    EXPECT_EQ(presenter->shown.front()->message(), "“Gone.wav” is not audio that quib can read: it is no sound file, or it is damaged.");
    EXPECT_FALSE(deckTrack());
}

TEST_F(DJTSongLoaderTest, AFileThatIsNoAudioGivesANoticeNamingItInWords)
{
    // The extension promises audio and the content is plain text, so a check of the name alone
    // would let it through.
    const std::string path = files.folder().writeFile("notes.mp3", "These are my notes for tonight's set, not a song.\n");
    EXPECT_FALSE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(path)), deck(), true));
    ASSERT_EQ(presenter->shown.size(), 1u);
    const platform::AlertView& alert = *presenter->shown.front();
    EXPECT_EQ(alert.title(), "Track Not Available");
    EXPECT_EQ(alert.message(), "“notes.mp3” is not audio that quib can read: it is no sound file, or it is damaged.");
    EXPECT_FALSE(deckTrack());
}

TEST_F(DJTSongLoaderTest, AVideoOnlyTrackReplacesOnlyTheVideo)
{
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(song("audio.wav"))), deck(), true));
    const Ref<Song> playing = deck().song();
    // Ends the first load by hand, or the deck would refuse the video as busy.
    deck().setLoading(false);
    qbtest::MovieFixtureFiles movies;
    const std::string movie = movies.testPicture("clip.mp4", 64, 48, 1);
    ASSERT_FALSE(movie.empty());
    EXPECT_TRUE(QBSongLoader::loadMediaObjectOfTypeOnTurntableShowingErrors(Value(platform::URL::fileURL(movie)), Track::kVideoMediaTypes,
                                                                            deck(), true));
    // The very same song object stays on the deck and only gains a video address; the track's name
    // still comes from audio.wav.
    EXPECT_EQ(deck().song().get(), playing.get());
    EXPECT_EQ(deck().song()->videoURL(), platform::URL::fileURL(movie));
    EXPECT_EQ(deckTrack()->name(), "audio");
}

TEST_F(DJTSongLoaderTest, CopiesAndPastesATracksAudio)
{
    // A WAV of exactly 5 MiB: two pieces, the second empty.
    const std::string path = files.writeWav("five.wav", {std::vector<float>((5242880 - 44) / 2, 0.1f)});
    // The 44 bytes of header and 2,621,418 samples of two bytes add up to 5,242,880. One sample
    // more or less and the second piece would not be empty, or would not exist.
    ASSERT_EQ(qbtest::AudioFixtureFiles::readBytes(path).size(), 5242880u);
    ASSERT_TRUE(loader().copyAudioFile(path));
    const std::vector<platform::Data> pieces = platform::Pasteboard::general().dataForType(DJTSongLoader::kAudioType);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].length(), 5242880u);
    EXPECT_EQ(pieces[1].length(), 0u);
    EXPECT_TRUE(loader().canPasteAudio());

    ASSERT_TRUE(loader().pasteAudioOnTurntable(deck()));
    ASSERT_TRUE(deckTrack());
    EXPECT_EQ(deckTrack()->name(), "Copied Track");
    // Kept as a copy of the path, since the track that knows it is replaced before the last check.
    const std::string pasted = deckTrack()->URL().path();
    // Byte for byte the same, so the pieces are joined in order and the empty one adds nothing.
    EXPECT_EQ(qbtest::AudioFixtureFiles::readBytes(pasted), qbtest::AudioFixtureFiles::readBytes(path));
    EXPECT_TRUE(pasted.starts_with(platform::ApplicationContainer::temporaryFolder()));
    // Once no deck holds it, the pasted file goes.
    deck().setLoading(false);
    // Replacing the track is what releases the pasted file. The loading flag had to be cleared
    // first for the deck to accept it.
    ASSERT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(platform::URL::fileURL(song("other.wav"))), deck(), true));
    EXPECT_FALSE(platform::FileManager::exists(pasted));
}

TEST_F(DJTSongLoaderTest, PastingWithoutAudioLoadsNothing)
{
    // The pasteboard is shared and may still hold the audio of the copying test.
    platform::Pasteboard::general().setItems({});
    EXPECT_FALSE(loader().canPasteAudio());
    EXPECT_FALSE(loader().pasteAudioOnTurntable(deck()));
    const platform::LogCapture log;
    // A file that cannot be opened is reported in the log and by the result, not by an alert.
    EXPECT_FALSE(loader().copyAudioFile(files.folder().pathOf("missing.wav")));
    EXPECT_EQ(log.count("Error opening file"), 1u);
    EXPECT_FALSE(deckTrack());
}

TEST_F(DJTSongLoaderTest, OnAnOldSystemALibraryItemPlaysFromItsExportedCopy)
{
    const ExportContainer container;
    // Makes sure that the copy is really written into this test's container and not taken from an
    // earlier export.
    QBAVAssetExporter::forgetRecentExports();
    const platform::SystemVersion::Override oldSystem(900.0);
    const std::string source = song("library item.wav");
    platform::MusicLibraryRecord record;
    record.persistentID = 0x5EED;
    record.relativePath = "library item.wav";
    record.tags.durationSeconds = 0.1;
    const auto item = platform::make<platform::MediaItem>(record, source);

    EXPECT_TRUE(QBSongLoader::loadMediaObjectOnTurntableShowingErrors(Value(item), deck(), true));
    const platform::URL exported =
        platform::URL::fileURL(platform::paths::join(QBAVAssetExporter::cacheFolder(), "5EED.wav"));
    // The deck gets the copy only once the export is done. The copy is named after the item's ID
    // in capital hexadecimal digits with the source's extension: 0x5EED and a WAV file give
    // "5EED.wav".
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return deck().song() && deck().song()->URL() == exported; }));
    EXPECT_TRUE(platform::FileManager::exists(exported.path()));
    EXPECT_TRUE(presenter->shown.empty());
}

}  // namespace
