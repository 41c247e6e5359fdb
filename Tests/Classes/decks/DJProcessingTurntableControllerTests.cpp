/*
 * Runs the real analysis of a deck's song on generated drum audio and checks when the controller
 * starts a run, which processors take part and where the results go. Marking a song as loaded is
 * what sets the controller off: it either applies stored results at once, reports an error, or
 * queues a run whose results reach the song through the main loop and are then saved to a file.
 * The tests therefore pump the main loop while they wait. They share a temporary root folder and a
 * process-wide cache, both of which the fixture resets around each test.
 */
#include "Classes/decks/DJProcessingTurntableController.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingDataManager.h"
#include "Classes/tracks/QBAudioProcessor.h"

#include "DeckTestModel.h"
#include "DeckTestSettings.h"
#include "DeckTestTrack.h"
#include "Support/AnalysisAudio.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueDictionary;
using qbtest::SettingsScope;

// The same names serve as processor keys on the song and as keys of the stored result dictionary.
const std::vector<std::string> kAnalysisKeys = {"beatGridInfo", "newGainInfo", "waveInfo", "waveColorsInfo", "keyInfo"};

class DJProcessingTurntableControllerTest : public ::testing::Test {
protected:
    DJProcessingTurntableControllerTest()
    {
        platform::ApplicationContainer::setRootOverride(_files.folder().pathOf("home"));
        // The shared library outlives a test, so it is emptied to keep results cached by an
        // earlier test from standing in for a run.
        DJCachedDataLibrary::sharedCachedDataLibrary().reset();
    }
    ~DJProcessingTurntableControllerTest() override
    {
        // The controller goes first so that it can start nothing more. The condition below is
        // never true, so the main loop runs for the full 20 ms and work already queued there
        // finishes while the root still points at the test's folder.
        _controller.reset();
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(20));
        DJCachedDataLibrary::sharedCachedDataLibrary().reset();
        platform::ApplicationContainer::setRootOverride({});
    }

    // Builds a track with real audio behind it: a stereo drum pattern at the given tempo, written
    // as a WAV file at 22050 Hz. The name is also the file name, so tracks within one test need
    // different names.
    platform::Ref<qbtest::DeckTestTrack> trackFor(const std::string& name, double bpm, double seconds)
    {
        const auto audio = qbtest::drumAudio(bpm, seconds);
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setObjectForKey(Value(name), QBTrack::kNameKey);
        track->setObjectForKey(Value("Test Artist"), QBTrack::kArtistKey);
        track->setObjectForKey(Value(seconds), QBTrack::kDurationKey);
        track->setURL(platform::URL::fileURL(_files.writeWav(name + ".wav", {audio.left, audio.right}, 22050)));
        return track;
    }
    // Puts the track on the deck and plays the part of the loader. The duration is set before the
    // loading flag, because the controller acts on the flag and refuses a song with a duration of
    // 0. The returned reference keeps the song alive after the deck has moved on to another one.
    platform::Ref<Song> load(const platform::Ref<QBTrack>& track, float duration)
    {
        _deck.setSongTrack(track);
        const platform::Ref<Song> song = _deck.song();
        song->setDuration(duration);
        song->setLoadingSuccess(true);
        return song;
    }
    // Waits up to a minute for the controller to let go of its processor and for its queue to
    // empty, then asks the song itself. A timeout gives false without looking at the song.
    bool runEnded(const platform::Ref<Song>& song)
    {
        return qbtest::MainLoopWaiter::runUntil(
            [&] { return !_controller->currentProcessor() && _controller->processingQueue()->operationCount() == 0; },
            std::chrono::milliseconds(60000)) &&
               !song->isProcessing();
    }
    static ValueDictionary resultOf(const Song& song, const std::string& key)
    {
        return song.processor(key)->processedAnalyzeInfo();
    }
    static bool hasStoredFile(const QBTrack& track)
    {
        return platform::FileManager::exists(*DJProcessingDataManager::analyzeFilePathForTrack(track, false));
    }

    // Declared before the controller, so both settings are in force when it is built. With them
    // on, all five processors are due.
    SettingsScope _settings{{{"DJAutoGainEnabled", Value(true)}, {"DJKeyDetectorEnabled", Value(true)}}};
    qbtest::AudioFixtureFiles _files;
    platform::Ref<qbtest::DeckTestModel> _model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& _deck = *_model->deck1;
    // Held by a pointer so that the destructor can drop it ahead of the other members.
    std::unique_ptr<DJProcessingTurntableController> _controller =
        std::make_unique<DJProcessingTurntableController>(_model->deck1);
};

TEST_F(DJProcessingTurntableControllerTest, AnalysesALoadedSongAppliesTheResultsOnTheSongAndStoresThem)
{
    const auto track = trackFor("Analysed", 124.0, 20.0);
    const platform::Ref<Song> song = load(track, 20.0f);
    // The run is there as soon as load returns, before the main loop has turned once.
    ASSERT_TRUE(_controller->currentProcessor());
    EXPECT_EQ(_controller->currentProcessor()->processorClassNames(),
              (std::vector<std::string>{"DJBPMDetector", "DJZGainDetector", "DJWaveformProcessor", "DJWaveformColorsProcessor",
                                        "DJKeyDetector"}));
    EXPECT_EQ(_controller->currentProcessor()->userInfo(),
              (ValueDictionary{{"artist", Value("Test Artist")}, {"name", Value("Analysed")}}));
    ASSERT_TRUE(runEnded(song));

    EXPECT_TRUE(song->processingSuccess());
    EXPECT_FALSE(song->processingError());
    for (const std::string& key : kAnalysisKeys) {
        // The song's own success flag is a summary, so each processor is checked as well, with its
        // key in the failure message.
        EXPECT_TRUE(song->processor(key)->processingSuccess()) << key;
        EXPECT_FALSE(song->processor(key)->isProcessing()) << key;
        EXPECT_TRUE(resultOf(*song, key).count("version")) << key;
    }
    EXPECT_NEAR(resultOf(*song, "beatGridInfo").at("bpm").toFloat(), 124.0f, 0.5f);
    // The file may appear a little after the run has ended, so its arrival is waited for
    // separately.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return hasStoredFile(*track); }));
    const auto stored = DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get());
    ASSERT_TRUE(stored);
    for (const std::string& key : kAnalysisKeys)
        EXPECT_EQ(stored->count(key), 1u) << key;
    // Read back from storage, the tempo must match the audio too, which shows that the real
    // results were saved and not just their keys.
    EXPECT_NEAR(stored->at("beatGridInfo").asDictionary().at("bpm").toFloat(), 124.0f, 0.5f);
}

TEST_F(DJProcessingTurntableControllerTest, AStoredResultOfEveryProcessorStartsNoRunAndIsOnTheSongAtOnce)
{
    const auto track = trackFor("Stored", 100.0, 5.0);
    // Saved before the song is loaded, since that is when the controller looks for stored results.
    // One missing key would be enough to start a run.
    DJProcessingDataManager::saveProcessingResult(
        {{"beatGridInfo", ValueDictionary{{"bpm", 99.5f}, {"version", 4}}},
         {"newGainInfo", ValueDictionary{{"AutoTitleGain", -9.0f}, {"version", 1}, {"errorOccured", true}}},
         {"keyInfo", ValueDictionary{{"keyIndex", 7}, {"version", 1}}},
         {"waveInfo", ValueDictionary{{"version", 4}}},
         {"waveColorsInfo", ValueDictionary{{"version", 4}}}},
        track.get());
    const platform::Ref<Song> song = load(track, 5.0f);
    EXPECT_FALSE(_controller->currentProcessor());
    // The stored 99.5 differs from the 100 BPM of the audio, so the exact match can come only from
    // the stored result.
    EXPECT_FLOAT_EQ(resultOf(*song, "beatGridInfo").at("bpm").toFloat(), 99.5f);
    EXPECT_EQ(resultOf(*song, "keyInfo").at("keyIndex").toInt(), 7);
    EXPECT_TRUE(song->processor("beatGridInfo")->processingSuccess());
    // A stored failure is applied as a failure.
    EXPECT_FALSE(song->processor("newGainInfo")->processingSuccess());
    EXPECT_TRUE(song->processor("newGainInfo")->processingError());
}

TEST_F(DJProcessingTurntableControllerTest, RunsOnlyTheProcessorsTheSettingsAndTheTrackLeave)
{
    struct Case {
        const char* name;
        bool autoGain;
        // None leaves the track without a key of its own; a value is set on the track before
        // loading.
        Value ownKey;
        std::vector<std::string> expected;
    };
    const std::string kWave = "DJWaveformProcessor";
    const std::string kColors = "DJWaveformColorsProcessor";
    // Each row changes one condition. Auto gain off drops the gain detector, and a track key of 5
    // makes the key detector needless. A key of -1 counts as unknown, so detection still runs.
    const std::vector<Case> cases = {
        {"AutoGainOff", false, Value(), {"DJBPMDetector", kWave, kColors, "DJKeyDetector"}},
        {"TrackHasItsKey", true, Value(5), {"DJBPMDetector", "DJZGainDetector", kWave, kColors}},
        {"TrackKeyUnknown", true, Value(-1), {"DJBPMDetector", "DJZGainDetector", kWave, kColors, "DJKeyDetector"}},
    };
    for (const Case& c : cases) {
        // Set before the load, because the processors of a run are chosen then.
        _settings.set("DJAutoGainEnabled", Value(c.autoGain));
        const auto track = trackFor(c.name, 120.0, 2.0);
        if (!c.ownKey.isNone())
            track->setObjectForKey(c.ownKey, "Key");
        const platform::Ref<Song> song = load(track, 2.0f);
        ASSERT_TRUE(_controller->currentProcessor()) << c.name;
        EXPECT_EQ(_controller->currentProcessor()->processorClassNames(), c.expected) << c.name;
        // The run has to end before the next turn; otherwise the next load would cancel it and the
        // cases would mix.
        ASSERT_TRUE(runEnded(song)) << c.name;
    }
}

TEST_F(DJProcessingTurntableControllerTest, ASongThatCannotBeAnalysedShowsTheErrorEverywhereAndStartsNothing)
{
    struct Case {
        const char* name;
        std::function<void(qbtest::DeckTestTrack&)> track;
        float duration;
    };
    // Each row spoils one thing on an otherwise good track with real audio. "NoDuration" leaves
    // the track alone and passes a length of 0 to load instead.
    const std::vector<Case> cases = {
        {"Protected", [](qbtest::DeckTestTrack& t) { t.setObjectForKey(Value(true), "Protected"); }, 5.0f},
        {"NoURL", [](qbtest::DeckTestTrack& t) { t.setURL(platform::URL()); }, 5.0f},
        {"NoDuration", [](qbtest::DeckTestTrack&) {}, 0.0f},
        {"EmptyAudio", [](qbtest::DeckTestTrack& t) { t.setURL(platform::URL::fromString(Song::kZeroAudioURL)); }, 5.0f},
    };
    for (const Case& c : cases) {
        const auto track = trackFor(c.name, 120.0, 1.0);
        // Applied before the load, as the controller judges the track at that moment.
        c.track(*track);
        const platform::Ref<Song> song = load(track, c.duration);
        EXPECT_FALSE(_controller->currentProcessor()) << c.name;
        EXPECT_TRUE(song->processingError()) << c.name;
        // The error has to stand on each of the five processors as well as on the song, so that
        // none is left looking as if it were still waiting.
        for (const std::string& key : kAnalysisKeys)
            EXPECT_TRUE(song->processor(key)->processingError()) << c.name << " " << key;
    }
}

TEST_F(DJProcessingTurntableControllerTest, ANewSongCancelsTheOldRunWhoseResultsNeverReachItAndAreNotSaved)
{
    // A minute of audio keeps the first run busy long enough for the second song to arrive in the
    // middle of it.
    const auto first = trackFor("First", 90.0, 60.0);
    const auto second = trackFor("Second", 140.0, 15.0);
    load(first, 60.0f);
    // This reference keeps the old run alive after the controller has replaced it, so that its
    // final state can be read below.
    const platform::Ref<QBAudioProcessor> firstRun = _controller->currentProcessor();
    const platform::Ref<Song> song = load(second, 15.0f);
    ASSERT_TRUE(runEnded(song));
    EXPECT_TRUE(firstRun->isCancelled());
    // Being cancelled is not enough: the old run must also reach its finished state, or it would
    // go on occupying the queue.
    EXPECT_TRUE(firstRun->isFinished());
    // 140 belongs to the second track; a result near 90 would mean that the old run had written to
    // the new song.
    EXPECT_NEAR(resultOf(*song, "beatGridInfo").at("bpm").toFloat(), 140.0f, 0.5f);
    // Checked after the queue has emptied, when the old run has had its chance to save.
    EXPECT_FALSE(hasStoredFile(*first));
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return hasStoredFile(*second); }));
}

TEST_F(DJProcessingTurntableControllerTest, AReanalysisRunsTheTempoAloneWithItsUserDataAndOnlyLogsWhileARunExecutes)
{
    // Long enough for the run to be caught while it is executing.
    const auto track = trackFor("Again", 128.0, 60.0);
    const platform::Ref<Song> song = load(track, 60.0f);
    const ValueDictionary manual{{"manualBPM", 64.0f}, {"manualBPMIsPrecise", true}, {"manualGridStart", 0.25f}};
    {
        const platform::LogCapture log;
        // The processor exists before the queue starts it, so the test waits for it to be
        // executing. Only then is the request below refused, with one line in the log and no
        // second run.
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return _controller->currentProcessor()->isExecuting(); }));
        platform::NotificationCenter::defaultCenter().post("DJAnalysisNeedsUpdate", &_deck, manual);
        EXPECT_EQ(log.count("Can't reanalyze while processor is executing"), 1u);
    }
    ASSERT_TRUE(runEnded(song));
    // The same request succeeds once the controller is idle. It runs the tempo detector alone, and
    // the manual values travel along unchanged as the run's user info.
    platform::NotificationCenter::defaultCenter().post("DJAnalysisNeedsUpdate", &_deck, manual);
    ASSERT_TRUE(_controller->currentProcessor());
    EXPECT_EQ(_controller->currentProcessor()->processorClassNames(), std::vector<std::string>{"DJBPMDetector"});
    EXPECT_EQ(_controller->currentProcessor()->userInfo(), manual);
    // Lets the second run end before the fixture takes the controller and the folder away.
    ASSERT_TRUE(runEnded(song));
}

}  // namespace
