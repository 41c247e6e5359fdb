/*
 * Checks when a sample recorder starts, where it may write and what it leaves behind. Deck takes
 * start at once, while a microphone take that its delegate enables first waits on the run loop,
 * which the tests move forward with a manual clock. Setting the file path comes before switching
 * recording on, and switching it off closes the take and lets go of the inner recorder. The
 * refusal tests try destinations outside the Documents folder and confirm that files already there
 * survive.
 */
#include "Classes/audio/QBAudioSampleRecorder.h"
#include "Classes/model/QBAudioSampleRecorderController.h"
#include "Classes/core/Recorder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include "Classes/model/RecordingEngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

using qbtest::SignalProbe;

// At 44,100 frames per second this is 0.2 s, in which a tone at any multiple of 5 Hz completes
// whole periods.
constexpr std::size_t kMeasuredFrames = 8820;   // whole periods of both tones

// A delegate that enables every recording and keeps what it was told.
class EnablingDelegate final : public platform::Object, public QBAudioSampleRecorderDelegate {
public:
    float sampleRecorderOverallVolumeForTurntableNumber(std::int32_t) override { return 1.0f; }
    bool recordingEnabledWithTag(bool enabled, std::int32_t tag) override
    {
        // Stops are kept as well as starts, in call order, so told.back() is the latest change.
        told.emplace_back(enabled, tag);
        return true;
    }
    std::vector<std::pair<bool, std::int32_t>> told;
};

class SampleRecorderTest : public qbtest::RecordingEngineFixture {
protected:
    // The documents member is initialised before this body runs, so the path is ready here.
    SampleRecorderTest() { platform::FileManager::createFolder(documents); }

    QBAudioSampleRecorder& deck1Recorder() { return *controller->sampleRecorderController()->recorderTurntable1(); }

    /// A microphone recorder on the recording unit, whose delegate enables it.
    platform::Ref<QBAudioSampleRecorderController> microphoneOnTheMix()
    {
        // The recording unit goes in the third place, the microphone's; both decks get none.
        auto recorders = platform::make<QBAudioSampleRecorderController>(nullptr, nullptr, controller->recordingAU());
        // Handed over as a plain pointer; the fixture's own reference keeps the delegate alive for
        // the whole test.
        recorders->setDelegate(delegate.get());
        recorders->recorderMic()->setFilePath(documents + "/Samples/voice.aif");
        return recorders;
    }

    static double level(const std::vector<float>& channel, double frequency)
    {
        // Measures from the middle of the take, away from its start. The channel must hold at
        // least 2 * 8820 = 17,640 frames, or the window would run past the end.
        return SignalProbe::toneAmplitude(channel, frequency, channel.size() / 2, kMeasuredFrames);
    }

    const std::string documents = platform::ApplicationContainer::documentsFolder();
    platform::Ref<EnablingDelegate> delegate = platform::make<EnablingDelegate>();
};

// The file begins as eight bytes of text, so decoding two channels from it proves that the take
// replaced the old contents. Both decks are loaded, which gives the other deck's tone a chance to
// leak in.
TEST_F(SampleRecorderTest, ADeckTakeRecordsThatDeckAloneAndReplacesAnOldFile)
{
    ASSERT_TRUE(loadBothDecks());
    const std::string path = documents + "/Samples/take.aif";
    platform::FileManager::createFolder(documents + "/Samples");
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("old take"), path));
    Recorder& recorder = *model->turntableNumber(1)->recorder();
    // The model path arrives first, then the start, as the controller commands send them.
    renderToFile(44100, [&] {
        recorder.setDestinationPath(path);
        recorder.setIsRecording(true);
    });
    ASSERT_NE(deck1Recorder().recorder(), nullptr);
    EXPECT_TRUE(deck1Recorder().recorder()->isRecording());
    // The take has to be stopped before it is decoded, so that the file is finished.
    recorder.setIsRecording(false);
    EXPECT_EQ(deck1Recorder().recorder(), nullptr);
    const auto take = decode(path);
    ASSERT_EQ(take.size(), 2u);
    // Guards the window that level() reads.
    ASSERT_GE(take[0].size(), 2 * kMeasuredFrames);
    EXPECT_GT(level(take[0], kTone1), 0.1);
    // The other deck's tone must stay at least a hundred times below the level asked of the
    // recorded one.
    EXPECT_LT(level(take[0], kTone2), 0.001);
}

struct OutsideCase {
    const char* name;
    const char* destination;   // relative to the test's home; "Documents" is its Documents folder
};

class SampleRecorderOutsideTest : public SampleRecorderTest, public ::testing::WithParamInterface<OutsideCase> {};

// A destination is judged by where it leads, not by how its text begins. Neither the refused start
// nor the stop after it may touch the files already in those places.
TEST_P(SampleRecorderOutsideTest, IsRefusedWithOneLineAndDeletesNothing)
{
    const std::string outside = home.path() + "/outside";
    platform::FileManager::createFolder(outside);
    // Makes Documents/link/take.aif look like a path inside Documents although it names the file
    // in the outside folder.
    std::filesystem::create_directory_symlink(outside, documents + "/link");
    const std::string kept = outside + "/take.aif";
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("keep"), kept));
    // This is the target of two cases: take.aif directly, and Documents/Samples/../../take.aif,
    // which climbs two folders to the same file.
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("keep"), home.path() + "/take.aif"));
    QBAudioSampleRecorder& recorder = deck1Recorder();
    recorder.setFilePath(home.path() + "/" + GetParam().destination);
    // Captures from here on and from this thread alone, so the setup and other threads cannot add
    // to the line count.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    recorder.setRecording(true);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("refused outside Documents"));
    EXPECT_EQ(recorder.recorder(), nullptr);
    // Stopping after a refusal is a path of its own and must not remove anything either.
    recorder.setRecording(false);
    // The text "keep" is four bytes, so a truncated or replaced file would most likely show in its
    // length.
    EXPECT_EQ(platform::FileManager::readFile(kept)->length(), 4u);
    EXPECT_EQ(platform::FileManager::readFile(home.path() + "/take.aif")->length(), 4u);
}

// The last argument names each case from its name field; googletest needs these names to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Destinations, SampleRecorderOutsideTest,
                         ::testing::Values(OutsideCase{"BesideDocuments", "take.aif"},
                                           OutsideCase{"UpFromDocuments", "Documents/Samples/../../take.aif"},
                                           OutsideCase{"ThroughALink", "Documents/link/take.aif"},
                                           OutsideCase{"TheFolderItself", "Documents"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Being switched on and having a recorder are separate states: recording() reports true here
// although there is no inner recorder and no start is pending.
TEST_F(SampleRecorderTest, TheMicrophoneWithoutAnInputLogsOneLineAndRecordsNothing)
{
    QBAudioSampleRecorder& microphone = *controller->sampleRecorderController()->recorderMic();
    EXPECT_EQ(microphone.tag(), QBAudioSampleRecorder::kTagMicrophone);
    microphone.setFilePath(documents + "/voice.aif");
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    microphone.setRecording(true);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(microphone.recording());
    EXPECT_EQ(microphone.recorder(), nullptr);
    EXPECT_FALSE(microphone.isStartPending());
    microphone.setRecording(false);
    EXPECT_FALSE(platform::FileManager::exists(documents + "/voice.aif"));
}

// The wait is 250 ms, tested from both sides: at 249 ms the start is still pending and no file
// exists, and one more millisecond starts the take.
TEST_F(SampleRecorderTest, AnEnabledMicrophoneTakeStartsAQuarterSecondLate)
{
    // The driver runs the main run loop on a manual clock, so the delay passes without real
    // waiting. It is set up before recording is switched on, which is when the wait begins.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    const auto recorders = microphoneOnTheMix();
    QBAudioSampleRecorder& microphone = *recorders->recorderMic();
    microphone.setRecording(true);
    ASSERT_EQ(delegate->told.size(), 1u);
    EXPECT_EQ(delegate->told[0], std::make_pair(true, QBAudioSampleRecorder::kTagMicrophone));
    // The folder is made and the recorder waits; no file yet.
    EXPECT_TRUE(platform::FileManager::isFolder(documents + "/Samples"));
    EXPECT_TRUE(microphone.isStartPending());
    // The inner recorder exists during the wait but is not running, so a non-null recorder does
    // not mean that sound is being taken.
    ASSERT_NE(microphone.recorder(), nullptr);
    EXPECT_FALSE(microphone.recorder()->isRecording());
    driver.runFor(std::chrono::milliseconds(249));
    EXPECT_TRUE(microphone.isStartPending());
    EXPECT_FALSE(platform::FileManager::exists(documents + "/Samples/voice.aif"));
    driver.runFor(std::chrono::milliseconds(1));
    EXPECT_FALSE(microphone.isStartPending());
    ASSERT_NE(microphone.recorder(), nullptr);
    EXPECT_TRUE(microphone.recorder()->isRecording());
    EXPECT_TRUE(platform::FileManager::exists(documents + "/Samples/voice.aif"));
    microphone.setRecording(false);
    EXPECT_EQ(delegate->told.back(), std::make_pair(false, QBAudioSampleRecorder::kTagMicrophone));
    EXPECT_EQ(microphone.recorder(), nullptr);
}

// Stopping at 100 ms has to cancel the pending start. The further second goes well past the 250 ms
// mark, where a start left behind would have created the file.
TEST_F(SampleRecorderTest, AMicrophoneTakeStoppedBeforeItsStartRecordsNothing)
{
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    const auto recorders = microphoneOnTheMix();
    QBAudioSampleRecorder& microphone = *recorders->recorderMic();
    microphone.setRecording(true);
    driver.runFor(std::chrono::milliseconds(100));
    microphone.setRecording(false);
    EXPECT_FALSE(microphone.isStartPending());
    driver.runFor(std::chrono::seconds(1));
    EXPECT_EQ(microphone.recorder(), nullptr);
    EXPECT_FALSE(platform::FileManager::exists(documents + "/Samples/voice.aif"));
}

// The delegate enables this take too, so the missing delay comes from the recorder being a deck's.
// No run loop driver is needed because the start happens inside setRecording.
TEST_F(SampleRecorderTest, ADeckTakeStartsAtOnceEvenWhenEnabled)
{
    auto recorders = platform::make<QBAudioSampleRecorderController>(controller->recordingAU(), nullptr, nullptr);
    recorders->setDelegate(delegate.get());
    QBAudioSampleRecorder& deck = *recorders->recorderTurntable1();
    deck.setFilePath(documents + "/deck.aif");
    deck.setRecording(true);
    EXPECT_FALSE(deck.isStartPending());
    ASSERT_NE(deck.recorder(), nullptr);
    EXPECT_TRUE(deck.recorder()->isRecording());
    deck.setRecording(false);
    // Unlike a cancelled microphone take, a take that has started keeps its file after the stop.
    EXPECT_TRUE(platform::FileManager::exists(documents + "/deck.aif"));
}

}  // namespace
