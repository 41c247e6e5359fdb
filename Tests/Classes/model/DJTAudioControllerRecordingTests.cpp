/*
 * Records the mix while the same mix is rendered to a file, then decodes the recording and
 * compares the two; further tests cover refused and failed starts, the running time, the
 * recordings list and the volume factor. Many tests go through the model's recorder, where setting
 * the recording flag starts and stops the audio side. Others create a recorder on the recording
 * unit to choose its type and path themselves. PCM takes are compared sample by sample, compressed
 * ones by the level of each deck's tone.
 */
#include "Classes/audio/DJCustomizedRecorder.h"
#include "Classes/libraries/QBRecordingLibrary.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"

#include "Classes/model/RecordingEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace {

using platform::Value;
using qbtest::SignalProbe;

constexpr std::uint64_t kThreeSeconds = 3 * 44100;
// At 44.1 kHz this is 0.2 s, so a tone at any multiple of 5 Hz fits a whole number of periods and
// does not leak into the measurement of the other.
constexpr std::size_t kMeasuredFrames = 8820;   // whole periods of both tones

class RecordingTest : public qbtest::RecordingEngineFixture {
protected:
    /// Records the mix of a render of `frames` frames through the model's recorder; the file.
    std::string recordMix(std::uint64_t frames, std::vector<std::vector<float>>* rendered = nullptr)
    {
        // Recording starts in the hook given to the render, so both begin together; the PCM
        // comparisons rely on this when they expect equal lengths.
        auto output = renderToFile(frames, [&] { model->recorder()->setIsRecording(true); });
        EXPECT_TRUE(controller->isRecording());
        const std::string path = model->recorder()->destinationPath();
        model->recorder()->setIsRecording(false);
        EXPECT_FALSE(controller->isRecording());
        if (rendered) *rendered = std::move(output);
        return path;
    }
    static double level(const std::vector<float>& channel, double frequency)
    {
        // Measures from the middle of the channel, clear of the start and the end. A take of
        // 132300 frames is measured from frame 66150 to 74970.
        return SignalProbe::toneAmplitude(channel, frequency, channel.size() / 2, kMeasuredFrames);
    }
    static void drainMainQueue()
    {
        // Blocks run in the order they were queued, so once this one has set the flag, those
        // queued before it have run too.
        bool reached = false;
        platform::DispatchQueue::main().async([&] { reached = true; });
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return reached; }));
    }
};

// One recording type with what its file must look like; pcm selects between the sample comparison
// and the level comparison.
struct TypeCase {
    const char* name;
    std::int32_t type;
    const char* extension;
    std::int64_t slack;   // decoded length: one packet
    bool pcm;
};

class RecordingTypeTest : public RecordingTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(RecordingTypeTest, TheFileHoldsTheMainMixAsRendered)
{
    const TypeCase& c = GetParam();
    // The type is set before the recording starts, since the file's extension and format depend on
    // it.
    settings.set("DJRecordingFileType", Value(c.type));
    ASSERT_TRUE(loadBothDecks());
    std::vector<std::vector<float>> rendered;
    const std::string path = recordMix(kThreeSeconds, &rendered);
    ASSERT_EQ(rendered.size(), 4u);
    EXPECT_TRUE(path.ends_with(std::string(".") + c.extension)) << path;
    const auto recorded = decode(path);
    ASSERT_EQ(recorded.size(), 2u);
    // A slack of 0 asks for the exact length. With 1024, a length from 131276 to 133324 frames
    // passes, because compressed files hold whole packets.
    EXPECT_LE(std::llabs(std::int64_t(recorded[0].size()) - std::int64_t(kThreeSeconds)), c.slack);
    if (c.pcm) {
        // The four-channel matrix output is recorded as its channels 0 and 1.
        ASSERT_EQ(recorded[0].size(), kThreeSeconds);
        for (std::size_t ch = 0; ch < 2; ++ch)
            EXPECT_LE(SignalProbe::largestDifference(recorded[ch], rendered[ch]), 1.0 / 32768.0) << "channel " << ch;
    } else {
        // Compression changes individual samples, so the level of each tone is compared instead;
        // 0.5 dB allows about 6 percent in amplitude.
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (const double tone : {kTone1, kTone2})
                EXPECT_NEAR(SignalProbe::toDb(level(recorded[ch], tone) / level(rendered[ch], tone)), 0.0, 0.5)
                    << "channel " << ch << " tone " << tone;
    }
    // The finished recording heads the recordings list.
    drainMainQueue();
    const auto& recordings = QBRecordingLibrary::sharedLibrary()->recordings();
    ASSERT_FALSE(recordings.empty());
    EXPECT_EQ(recordings.front()->path(), path);
}

// The number in each row is the value stored as DJRecordingFileType; the tests that create a
// recorder themselves pass the same numbers to its constructor.
INSTANTIATE_TEST_SUITE_P(Types, RecordingTypeTest,
                         ::testing::Values(TypeCase{"CafIma4", 0, "caf", 64, false},
                                           TypeCase{"CafPcm", 1, "caf", 0, true},
                                           TypeCase{"Aiff", 2, "aif", 0, true},
                                           TypeCase{"AifcIma4", 3, "aif", 64, false},
                                           TypeCase{"Aac", 4, "m4a", 1024, false},
                                           TypeCase{"Wav", 5, "wav", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingTest, SplitOutputRecordsTheMainMixOnBothSides)
{
    settings.set("DJRecordingFileType", Value(5));
    settings.set("DJTSplitOutput", Value(true));
    // Cueing deck 2 alone makes the cue side differ from the main side, which the last check of
    // this test needs.
    model->setValueForKeyPath(Value(true), platform::KeyPath("mixer.isPrecueing2"));
    ASSERT_TRUE(loadBothDecks());
    std::vector<std::vector<float>> rendered;
    const auto recorded = decode(recordMix(kThreeSeconds, &rendered));
    ASSERT_EQ(recorded.size(), 2u);
    ASSERT_EQ(recorded[0].size(), rendered[0].size());
    // On a split output, rendered channel 0 is the main mix and channel 1 the cue, so both
    // recorded channels are compared with channel 0.
    for (std::size_t ch = 0; ch < 2; ++ch)
        EXPECT_LE(SignalProbe::largestDifference(recorded[ch], rendered[0]), 1.0 / 32768.0) << "channel " << ch;
    EXPECT_GT(SignalProbe::largestDifference(rendered[0], rendered[1]), 0.1);   // the cue differs
}

TEST_F(RecordingTest, ARecordingRefusedForAStreamingTrackSetsTheModelBack)
{
    // The model refuses it first; the audio side refuses on its own when asked directly.
    auto track = platform::make<qbtest::DeckTestTrack>();
    // The deck holds nothing but this URL: the refusal depends on the kind of track, not on
    // whether it has loaded or plays.
    track->setURL(platform::URL::fromString("spotify:track:4uLU6hMCjMI75M1A2tKUQC"));
    model->turntable1()->setSongTrack(track);
    const platform::LogCapture log;
    controller->setIsRecording(true);
    EXPECT_FALSE(controller->isRecording());
    EXPECT_FALSE(model->recorder()->isRecording());
    EXPECT_TRUE(log.contains("Warning: trying to record spotify track prevented in audio controller!!"));
    // The refusal must come before a file is created, so that no empty take is left behind.
    EXPECT_TRUE(documentsWithExtension("m4a").empty());
}

TEST_F(RecordingTest, TheRunningTimeReachesTheModelAndFallsBackToZero)
{
    model->recorder()->setIsRecording(true);
    ASSERT_TRUE(controller->isRecording());
    // Allows 20 seconds for one second of recorded time to reach the model; the fall back to
    // exactly 0 is then expected within the call that stops the recording.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return model->recorder()->currentRecordingTime() >= 1.0f; },
                                                 std::chrono::seconds(20)));
    model->recorder()->setIsRecording(false);
    EXPECT_EQ(model->recorder()->currentRecordingTime(), 0.0f);
}

TEST_F(RecordingTest, StoppingWhileProcessingListsTheFileOnlyWhenProcessingEnds)
{
    settings.set("DJRecordingFileType", Value(5));
    model->recorder()->setIsRecording(true);
    const std::string path = model->recorder()->destinationPath();
    // Processing is switched on before the recording stops, so the stop finds it active and must
    // put off the listing.
    model->recorder()->setIsProcessing(true);
    model->recorder()->setIsRecording(false);
    // Gives a listing that was queued too early the chance to arrive; without this the next check
    // could pass before it shows.
    drainMainQueue();
    const auto listed = [&] {
        const auto& recordings = QBRecordingLibrary::sharedLibrary()->recordings();
        return !recordings.empty() && recordings.front()->path() == path;
    };
    EXPECT_FALSE(listed());
    // Ending the processing lists the file within this call, so the queue need not be drained
    // again.
    model->recorder()->setIsProcessing(false);
    EXPECT_TRUE(listed());
}

TEST_F(RecordingTest, ACafPathForAacRecordsTheSameNameAsM4a)
{
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    platform::FileManager::createFolder(documents);
    // Type 4 is stored as m4a, so the caf path given below does not fit it and the recorder
    // changes the extension before it creates the file.
    auto recorder = platform::make<DJRecorder>(controller->recordingAU(), 4);
    const platform::LogCapture log;
    ASSERT_TRUE(recorder->startRecordingToFile(documents + "/take.caf"));
    EXPECT_EQ(recorder->recordingPath(), documents + "/take.m4a");
    EXPECT_TRUE(log.contains("Adjusting rec file extension: caf to: m4a"));
    EXPECT_TRUE(log.contains("Adjusted file name: " + documents + "/take.m4a"));
    EXPECT_TRUE(recorder->stopRecording());
    EXPECT_TRUE(platform::FileManager::exists(documents + "/take.m4a"));
    EXPECT_FALSE(platform::FileManager::exists(documents + "/take.caf"));
}

TEST_F(RecordingTest, AFailedStartLeavesNoNotificationAndNoFileAndSetsTheModelBack)
{
    // A link at the path is never written through: the start fails with one line, and the
    // link and its target stay.
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    platform::FileManager::createFolder(documents);
    const std::string target = documents + "/target.wav";
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("keep"), target));
    const std::string linked = documents + "/linked.wav";
    ASSERT_EQ(::symlink(target.c_str(), linked.c_str()), 0);
    auto recorder = platform::make<DJRecorder>(controller->recordingAU(), 5);
    {
        // Captures the lines of this thread alone, so a message from another thread cannot upset
        // the count of one.
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        EXPECT_FALSE(recorder->startRecordingToFile(linked));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("Cannot record over " + linked + ": it is a symbolic link"), std::string::npos)
            << log.lines()[0];
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(platform::FileManager::attributes(linked)->isSymbolicLink);
    // The four bytes of "keep" are still there, so nothing was written through the link.
    EXPECT_EQ(platform::FileManager::readFile(target)->length(), 4u);
    auto elsewhere = platform::make<DJRecorder>(controller->recordingAU(), 5);
    // The folder in this path was never created, and the recorder has to report failure rather
    // than create it.
    EXPECT_FALSE(elsewhere->startRecordingToFile(documents + "/no such folder/take.wav"));
    // Type 9 is outside the types 0 to 5 used above; the start has to fail without leaving a file.
    auto unknownType = platform::make<DJRecorder>(controller->recordingAU(), 9);
    EXPECT_FALSE(unknownType->startRecordingToFile(documents + "/odd.wav"));
    EXPECT_FALSE(platform::FileManager::exists(documents + "/odd.wav"));
}

TEST_F(RecordingTest, ARecordingOverAnEarlierTakeReplacesIt)
{
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    platform::FileManager::createFolder(documents);
    const std::string take = documents + "/take.wav";
    // The earlier content is plain text and not audio, so the take can be decoded below only if it
    // was replaced from its first byte.
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("an earlier take"), take));
    ASSERT_TRUE(loadBothDecks());
    auto recorder = platform::make<DJRecorder>(controller->recordingAU(), 5);
    // A failed assertion in here leaves only the lambda; the test body would go on to the checks
    // below.
    const auto rendered = renderToFile(kThreeSeconds, [&] { ASSERT_TRUE(recorder->startRecordingToFile(take)); });
    EXPECT_TRUE(recorder->stopRecording());
    const auto recorded = decode(take);
    ASSERT_EQ(recorded.size(), 2u);
    ASSERT_EQ(recorded[0].size(), rendered[0].size());
    EXPECT_LE(SignalProbe::largestDifference(recorded[0], rendered[0]), 1.0 / 32768.0);
    EXPECT_EQ(platform::FileManager::contentsOfFolder(documents)->size(), 1u);   // nothing left beside
}

// The recorded gain is not always the factor: 1.01 lies within two percent of 1 and leaves the
// samples as they are, and 0 means no scaling rather than silence.
struct FactorCase {
    const char* name;
    float factor;
    double recordedGain;
};

class CustomizedRecorderTest : public RecordingTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(CustomizedRecorderTest, ScalesOnlyTheCopyItWrites)
{
    const FactorCase& c = GetParam();
    ASSERT_TRUE(loadBothDecks());
    // Puts the crossfader fully on deck 1, so the rendered level is that of a single known tone.
    model->setValueForKeyPath(Value(0.0f), platform::KeyPath("mixer.masterCrossfade"));
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    platform::FileManager::createFolder(documents);
    auto recorder = platform::make<DJCustomizedRecorder>(controller->recordingAU(), 5);
    recorder->setRecordingVolumeFactor(c.factor);
    std::vector<std::vector<float>> rendered =
        renderToFile(kThreeSeconds, [&] { ASSERT_TRUE(recorder->startRecordingToFile(documents + "/scaled.wav")); });
    ASSERT_TRUE(recorder->stopRecording());
    const auto recorded = decode(documents + "/scaled.wav");
    ASSERT_EQ(recorded.size(), 2u);
    ASSERT_EQ(recorded[0].size(), rendered[0].size());
    // The output went on as rendered: deck 1 alone at its level.
    EXPECT_NEAR(level(rendered[0], kTone1), kAmplitude, kAmplitude * 0.02);
    // Builds the reference from the render itself, which must not have been scaled; the gain is
    // applied to this copy only.
    std::vector<float> expected(rendered[0]);
    for (float& sample : expected) sample = float(sample * c.recordedGain);
    EXPECT_LE(SignalProbe::largestDifference(recorded[0], expected), 1.0 / 32768.0);
}

INSTANTIATE_TEST_SUITE_P(Factors, CustomizedRecorderTest,
                         ::testing::Values(FactorCase{"Double", 2.0f, 2.0}, FactorCase{"WithinTwoPercent", 1.01f, 1.0},
                                           FactorCase{"NoneAtZero", 0.0f, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
