/*
 * Checks when a recorder may start and what stopping it leaves behind. The fixture builds a whole
 * model and installs a recorder of alerts, so a refusal can be seen as one alert and a recorder
 * that stays off. Requests go through setIsRecording, which decides at once, while the destination
 * path is cleared later on the main queue, so those tests must drain the queue before looking.
 */
#include "Classes/core/Recorder.h"

#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"

#include "Support/MainLoopWaiter.h"
#include "Support/AlertViewRecorder.h"

#include <gtest/gtest.h>

namespace {

// Runs what is queued on the main queue now.
void drainMainQueue()
{
    bool reached = false;
    // The main queue runs its blocks in order, so once this one has run, those queued before it
    // have run too. It writes to a local by reference, which is why the next line waits for it.
    platform::DispatchQueue::main().async([&] { reached = true; });
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return reached; }));
}

class RecorderTest : public ::testing::Test {
protected:
    RecorderTest()
    {
        model->init();
        // The presenter is a plain pointer shared by the program. The alerts member already exists
        // here, since members are built before the constructor's body runs.
        platform::AlertPresenter::installed() = alerts.get();
    }
    // Uninstalls the presenter before the members are destroyed, so the shared pointer never
    // refers to a dead object.
    ~RecorderTest() override { platform::AlertPresenter::installed() = nullptr; }

    // Decks count from 1, which leaves 0 free to mean none in the table.
    void loadStreamingTrack(std::int32_t deck)
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setURL(platform::URL::fromString("spotify:track:4uLU6hMCjMI75M1A2tKUQC"));
        model->turntableNumber(deck)->setSongTrack(track);
    }

    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

struct RefusalCase {
    const char* name;
    std::int32_t streamingDeck;   // 0: none
    bool externalMixer;
    const char* recorder;         // "mix", "deck1", "deck2", "microphone"
    const char* alertTitle;       // null: recording starts
};

class RecorderRefusalTest : public RecorderTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    Recorder& recorderNamed(const std::string& name) const
    {
        if (name == "deck1") return *model->turntable1()->recorder();
        if (name == "deck2") return *model->turntable2()->recorder();
        if (name == "microphone") return *model->microphone()->recorder();
        // Any other name, "mix" among them, gives the recorder of the whole mix.
        return *model->recorder();
    }
};

TEST_P(RecorderRefusalTest, StartsOrShowsItsAlertAndStaysOff)
{
    const RefusalCase& c = GetParam();
    if (c.streamingDeck) loadStreamingTrack(c.streamingDeck);
    if (c.externalMixer) model->mixer()->setMode(1);
    Recorder& recorder = recorderNamed(c.recorder);
    recorder.setIsRecording(true);
    if (!c.alertTitle) {
        EXPECT_TRUE(recorder.isRecording());
        EXPECT_TRUE(alerts->shown.empty());
        // A recording that started must not have shown an alert either; the checks below are for
        // refusals.
        return;
    }
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), c.alertTitle);
}

// The mix and the microphone refuse a stream on any deck, but a deck refuses only its own: deck 1
// records while deck 2 streams. With the external mixer, recorders refuse even when nothing
// streams.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecorderRefusalTest,
    ::testing::Values(
        RefusalCase{"MixRecords", 0, false, "mix", nullptr},
        RefusalCase{"MixRefusesAStreamOnAnyDeck", 2, false, "mix", "recordingWithSpotifyNotSupportedTitle"},
        RefusalCase{"MicrophoneRefusesAStreamOnAnyDeck", 1, false, "microphone", "recordingWithSpotifyNotSupportedTitle"},
        RefusalCase{"DeckRefusesItsOwnStream", 1, false, "deck1", "recordingWithSpotifyNotSupportedTitle"},
        RefusalCase{"DeckRecordsBesideAnotherDecksStream", 2, false, "deck1", nullptr},
        RefusalCase{"ExternalMixerRefusesEveryRecorder", 0, true, "deck2",
                    "recordingWithExternalMixerModeNotSupportedTitle"},
        RefusalCase{"ExternalMixerRefusesTheMix", 0, true, "mix", "recordingWithExternalMixerModeNotSupportedTitle"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTest, ProcessingRefusesANewRecordingWithALogLine)
{
    Recorder& recorder = *model->recorder();
    recorder.setIsProcessing(true);
    // Made after the processing flag is set, so the count covers only the attempt to record. This
    // refusal is logged and shows no alert.
    const platform::LogCapture log;
    recorder.setIsRecording(true);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(log.count("Can't record while processing recording."), 1u);
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(RecorderTest, StoppingResetsTheTimesAndClearsThePathLaterUnlessProcessing)
{
    Recorder& recorder = *model->recorder();
    // The second round reuses the same recorder, so the first must leave it idle with an empty
    // path.
    for (const bool processing : {false, true}) {
        recorder.setIsRecording(true);
        recorder.setDestinationPath("/music/take.m4a");
        recorder.setCurrentRecordingTime(12.0f);
        recorder.setIsProcessing(processing);
        recorder.setIsRecording(false);
        EXPECT_EQ(recorder.currentRecordingTime(), 0.0f);
        EXPECT_EQ(recorder.destinationPath(), "/music/take.m4a");   // read by the audio side now
        drainMainQueue();
        // The path is cleared on the queue only if no processing is under way: the first round
        // finds it empty, the second still finds the file.
        EXPECT_EQ(recorder.destinationPath().empty(), !processing) << "processing " << processing;
        // The end of processing clears it then.
        recorder.setIsProcessing(false);
        drainMainQueue();
        EXPECT_TRUE(recorder.destinationPath().empty());
    }
}

}  // namespace
