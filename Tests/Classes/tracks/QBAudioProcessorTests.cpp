#include "Classes/tracks/QBAudioProcessor.h"

#include "Classes/QBFilePlayer/CAFileReader.h"
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJEBUR128LoudnessMeter.h"

#include "Classes/tracks/QBAudioProcessorDelegate.h"

#include "Support/AnalysisAudio.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/MainLoopWaiter.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using platform::ValueDictionary;

/// Records what a run reports, and on which thread.
class RecordingDelegate final : public QBAudioProcessorDelegate {
public:
    std::vector<std::string> calls;  // main thread, in order
    std::vector<double> progress;
    std::vector<float> reported;  // the run's progress each report carries
    std::vector<std::string> earlyKeys;
    ValueDictionary earlyResult;
    ValueDictionary exitResult;
    std::vector<std::string> processorsAtEnd;
    bool everyMainCallOnMain = true;
    std::string exitThreadName;
    bool exitThreadIdle = false;
    std::atomic<bool> exited{false};
    std::atomic<bool> finished{false};
    std::function<void(QBAudioProcessor&)> onStart;

    void processorDidStartProcessing(QBAudioProcessor& p) override
    {
        noteMain("start");
        if (onStart)
            onStart(p);
    }
    void processorDidUpdateCurrentProgress(QBAudioProcessor& p, const ValueDictionary&, const ValueDictionary&) override
    {
        noteMain("progress");
        progress.push_back(p.currentProgress());
        reported.push_back(p.reportedProgress());
    }
    void processorDidFinishProcessingPrematurely(QBAudioProcessor&, const std::vector<const QBRunningProcessor*>& done) override
    {
        noteMain("early");
        for (const QBRunningProcessor* entry : done)
            earlyKeys.emplace_back(entry->processorClass->analyzeInfoKey);
        earlyResult = QBAudioProcessor::processingResultInfoForProcessors(done);
    }
    void processorAboutToExitThread(QBAudioProcessor& p) override
    {
        exitThreadName = platform::Thread::currentName();
        exitThreadIdle = platform::Thread::isCurrentBackgroundPriority();
        exitResult = p.processingResultInfo();
        exited = true;
    }
    void processorDidFinishProcessing(QBAudioProcessor& p) override
    {
        noteMain("end");
        for (const auto& entry : p.processors())
            processorsAtEnd.emplace_back(entry->processorClass->analyzeInfoKey);
        finished = true;
    }

private:
    void noteMain(const char* call)
    {
        everyMainCallOnMain = everyMainCallOnMain && platform::DispatchQueue::main().isCurrent();
        calls.emplace_back(call);
    }
};

class QBAudioProcessorTest : public ::testing::Test {
protected:
    // A run outlives a wait that ran out: it is cancelled and joined here, and drops its
    // delegate before the reports it posted to the main thread can reach a dead one.
    void TearDown() override
    {
        _queue->cancelAllOperations();
        _queue->waitUntilAllOperationsAreFinished();
        for (const auto& processor : _processors)
            processor->setDelegate(nullptr);
    }

    // A run of `url` reporting to `delegate`, which lives as long as the fixture.
    platform::Ref<QBAudioProcessor> processorFor(const platform::URL& url, std::vector<std::string> names,
                                                 RecordingDelegate& delegate, bool pausable)
    {
        auto processor = platform::make<QBAudioProcessor>(url, nullptr, pausable);
        processor->setProcessorClassNames(std::move(names));
        processor->setDelegate(&delegate);
        _processors.push_back(processor);
        return processor;
    }
    platform::Ref<QBAudioProcessor> processorFor(const std::string& path, std::vector<std::string> names)
    {
        return processorFor(platform::URL::fileURL(path), std::move(names), _delegate, true);
    }
    RecordingDelegate& anotherDelegate() { return _otherDelegates.emplace_back(); }
    void runToEnd(const platform::Ref<QBAudioProcessor>& processor)
    {
        _queue->addOperation(processor);
        // The end is reported to the main thread after the run's thread has gone.
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(
            [&] { return processor->isFinished() && (_delegate.finished || !processor->delegate()); },
            std::chrono::milliseconds(60000)));
    }
    std::string writeStereo(const std::string& name, const qbtest::PlanarAudio& audio)
    {
        return _files.writeWav(name, {audio.left, audio.right}, static_cast<int>(audio.sampleRate));
    }
    // On a one-core device the tempo of a 2-minute track is taken from 50 s from 45 s on: the
    // tempo analysis finishes early while the key analysis reads on.
    platform::Ref<QBAudioProcessor> runWhoseTempoFinishesEarly(const std::string& name)
    {
        platform::DeviceProfile slow = platform::DeviceProfile::desktopDefault();
        slow.coreCount = 1;
        _device.emplace(slow);
        return processorFor(writeStereo(name, qbtest::drumAudio(120.0, 120.0)), {"DJBPMDetector", "DJKeyDetector"});
    }
    // Queues the run and waits for it to finish while the main loop does not turn.
    static void runToEndWithoutTheMainLoop(platform::OperationQueue& queue, const platform::Ref<QBAudioProcessor>& processor)
    {
        queue.addOperation(processor);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!processor->isFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::optional<platform::DeviceProfileOverride> _device;
    qbtest::AudioFixtureFiles _files;
    RecordingDelegate _delegate;
    std::list<RecordingDelegate> _otherDelegates;
    std::vector<platform::Ref<QBAudioProcessor>> _processors;
    platform::Ref<platform::OperationQueue> _queue = platform::make<platform::OperationQueue>();
};

TEST_F(QBAudioProcessorTest, RunsTheNamedProcessorsOverTheDecodedFileOnAnIdleThreadOfItsOwn)
{
    const platform::LogCapture log;
    const auto tone = qbtest::sineAudio(1000.0, 12.0, static_cast<float>(std::pow(10.0, -23.0 / 20.0)), 44100.0);
    auto processor = processorFor(writeStereo("tone.wav", tone), {"DJZGainDetector", "NoSuchProcessor"});
    processor->setCachedFileDurationInSeconds(12.0f);
    runToEnd(processor);

    ASSERT_GE(_delegate.calls.size(), 3u);
    EXPECT_EQ(_delegate.calls.front(), "start");
    EXPECT_EQ(_delegate.calls.back(), "end");
    EXPECT_TRUE(_delegate.everyMainCallOnMain);
    EXPECT_EQ(log.count("Warning: processor could not find class for NoSuchProcessor"), 1u);
    // 12 s at 22,050 Hz in blocks of 16,384 frames: one progress report per block.
    EXPECT_EQ(_delegate.progress.size(), static_cast<std::size_t>((12 * 22050 + 16383) / 16384));
    EXPECT_TRUE(std::is_sorted(_delegate.progress.begin(), _delegate.progress.end()));
    EXPECT_NEAR(_delegate.progress.back(), 1.0, 0.01);
    EXPECT_FALSE(processor->processingDidFail());

    EXPECT_EQ(_delegate.exitThreadName, "com.corvandine.QBAudioProcessor");
    EXPECT_TRUE(_delegate.exitThreadIdle);
    ASSERT_EQ(_delegate.exitResult.count("newGainInfo"), 1u);
    const ValueDictionary& gain = _delegate.exitResult.at("newGainInfo").asDictionary();
    EXPECT_EQ(gain.at("version").toInt(), 1);
    EXPECT_NEAR(gain.at("AutoTitleGain").toFloat(), -23.0f, 0.3f);
    EXPECT_FALSE(platform::Thread::isCurrentBackgroundPriority());
}

// The processors take the same shared blocks side by side, each on its own thread: together
// they find exactly what each finds alone, and the run still reports every block once, in order.
TEST_F(QBAudioProcessorTest, ProcessorsRunningSideBySideFindWhatEachFindsAlone)
{
    const std::string path = writeStereo("drums.wav", qbtest::drumAudio(124.0, 10.0));
    const std::vector<std::string> names = {"DJBPMDetector", "DJZGainDetector", "DJWaveformProcessor",
                                            "DJWaveformColorsProcessor", "DJKeyDetector"};
    auto together = processorFor(path, names);
    runToEnd(together);
    ASSERT_EQ(_delegate.exitResult.size(), names.size());
    EXPECT_EQ(_delegate.progress.size(), static_cast<std::size_t>((10 * 22050 + 16383) / 16384));
    EXPECT_TRUE(std::is_sorted(_delegate.progress.begin(), _delegate.progress.end()));
    EXPECT_EQ(std::count(_delegate.calls.begin(), _delegate.calls.end(), "progress"),
              static_cast<std::ptrdiff_t>(_delegate.progress.size()));
    const ValueDictionary results = _delegate.exitResult;

    for (const std::string& name : names) {
        RecordingDelegate& alone = anotherDelegate();
        _queue->addOperation(processorFor(platform::URL::fileURL(path), {name}, alone, false));
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return alone.finished.load(); }, std::chrono::seconds(60))) << name;
        ASSERT_EQ(alone.exitResult.size(), 1u) << name;
        const auto& [key, entry] = *alone.exitResult.begin();
        ASSERT_EQ(results.count(key), 1u) << name;
        EXPECT_TRUE(results.at(key) == entry) << name;
    }
}

// The main thread may have stopped turning (a program quitting) or be waiting for the run:
// the run ends all the same, and its reports arrive in order once the main thread turns.
TEST_F(QBAudioProcessorTest, ARunEndsWithoutWaitingForTheMainThread)
{
    auto processor = processorFor(writeStereo("unwatched.wav", qbtest::sineAudio(440.0, 5.0, 0.5f, 22050.0)),
                                  {"DJZGainDetector"});
    runToEndWithoutTheMainLoop(*_queue, processor);
    ASSERT_TRUE(processor->isFinished());
    EXPECT_TRUE(_delegate.exited);
    EXPECT_TRUE(_delegate.calls.empty());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return _delegate.finished.load(); }));
    ASSERT_GE(_delegate.calls.size(), 2u);
    EXPECT_EQ(_delegate.calls.front(), "start");
    EXPECT_EQ(_delegate.calls.back(), "end");
    EXPECT_EQ(_delegate.processorsAtEnd, std::vector<std::string>{"newGainInfo"});
    // Every report arrived after the run had read the whole file, yet each says how far the
    // run was when it left: a list that shows them shows the analysis advance block by block.
    const std::size_t blocks = (5 * 22050 + 16383) / 16384;
    ASSERT_EQ(_delegate.reported.size(), blocks);
    for (std::size_t block = 0; block < blocks; ++block) {
        EXPECT_FLOAT_EQ(_delegate.progress[block], 1.0f) << block;
        EXPECT_NEAR(_delegate.reported[block], std::min(1.0, (block + 1) * 16384.0 / (5 * 22050)), 1e-5) << block;
    }
}

TEST_F(QBAudioProcessorTest, AProcessorDoneEarlyIsFinishedAndReportedAndTheOthersGoOn)
{
    auto processor = runWhoseTempoFinishesEarly("drums.wav");
    runToEnd(processor);

    EXPECT_EQ(_delegate.earlyKeys, std::vector<std::string>{"beatGridInfo"});
    const auto early = std::find(_delegate.calls.begin(), _delegate.calls.end(), "early");
    ASSERT_NE(early, _delegate.calls.end());
    EXPECT_GT(std::count(early, _delegate.calls.end(), "progress"), 0) << "the key detector reads on";
    EXPECT_NEAR(_delegate.earlyResult.at("beatGridInfo").asDictionary().at("bpm").toFloat(), 120.0f, 0.5f);
    EXPECT_EQ(_delegate.earlyResult.at("beatGridInfo").asDictionary().at("version").toInt(), 4);
    EXPECT_EQ(_delegate.exitResult.count("beatGridInfo"), 0u);
    EXPECT_EQ(_delegate.exitResult.count("keyInfo"), 1u);
    EXPECT_EQ(_delegate.processorsAtEnd, std::vector<std::string>{"keyInfo"});
}

// An early finish is handed to the main thread like every other report: a run whose tempo
// analysis ends early goes on and ends while the main thread does not turn, and the reports
// arrive in order once it does.
TEST_F(QBAudioProcessorTest, AnEarlyFinishIsHandedOverWithoutWaitingForTheMainThread)
{
    auto processor = runWhoseTempoFinishesEarly("unwatched-drums.wav");
    runToEndWithoutTheMainLoop(*_queue, processor);
    ASSERT_TRUE(processor->isFinished());
    EXPECT_TRUE(_delegate.exited);
    EXPECT_TRUE(_delegate.calls.empty());
    EXPECT_EQ(_delegate.exitResult.count("beatGridInfo"), 0u) << "the run's own list dropped it at once";
    EXPECT_EQ(_delegate.exitResult.count("keyInfo"), 1u);

    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return _delegate.finished.load(); }));
    ASSERT_GE(_delegate.calls.size(), 3u);
    EXPECT_EQ(_delegate.calls.front(), "start");
    EXPECT_EQ(std::count(_delegate.calls.begin(), _delegate.calls.end(), "early"), 1);
    EXPECT_EQ(_delegate.calls.back(), "end");
    EXPECT_EQ(_delegate.earlyKeys, std::vector<std::string>{"beatGridInfo"});
    EXPECT_NEAR(_delegate.earlyResult.at("beatGridInfo").asDictionary().at("bpm").toFloat(), 120.0f, 0.5f);
    EXPECT_EQ(_delegate.processorsAtEnd, std::vector<std::string>{"keyInfo"});
}

TEST_F(QBAudioProcessorTest, ARunThatCannotOpenItsFileFailsWithOneLineAndStillReportsStartAndEnd)
{
    const std::string garbage = _files.writeBytes("garbage.mp3", std::vector<std::uint8_t>(3000, 0x5A));
    const std::string truncated = [&] {
        const std::string whole = writeStereo("whole.wav", qbtest::sineAudio(440.0, 1.0, 0.5f, 44100.0));
        auto bytes = qbtest::AudioFixtureFiles::readBytes(whole);
        bytes.resize(30);
        return _files.writeBytes("truncated.wav", bytes);
    }();
    struct Case {
        const char* name;
        platform::URL url;
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"Missing", platform::URL::fileURL(_files.folder().pathOf("missing.wav")), "Processing error: could not load file"},
        {"Garbage", platform::URL::fileURL(garbage), "Processing error: could not load file"},
        {"Truncated", platform::URL::fileURL(truncated), "Processing error: could not load file"},
        {"NoURL", platform::URL(), "Warning: invalid file path passed to QBAudioProcessor initFileReaderOnThread"},
    };
    for (const Case& c : cases) {
        const platform::LogCapture log;
        RecordingDelegate& delegate = anotherDelegate();
        auto processor = processorFor(c.url, {"DJZGainDetector"}, delegate, false);
        _queue->addOperation(processor);
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return delegate.finished.load(); })) << c.name;
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"start", "end"})) << c.name;
        EXPECT_TRUE(processor->processingDidFail()) << c.name;
        EXPECT_FALSE(delegate.exited) << c.name;
        // The run's one line, besides the line of the reader that refused the file.
        EXPECT_EQ(log.count(c.logLine), 1u) << c.name;
        EXPECT_EQ(log.lines().size() - log.count("Error: Cannot open audio file"), 1u) << c.name;
    }
}

TEST_F(QBAudioProcessorTest, WithoutClassNamesItAsksTheDelegateAndWithNoneOpensNothing)
{
    const platform::LogCapture log;
    auto processor = processorFor(_files.folder().pathOf("never-opened.wav"), {});
    runToEnd(processor);
    EXPECT_EQ(_delegate.calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_FALSE(processor->processingDidFail());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(QBAudioProcessorTest, ACancelledRunStopsAtTheNextBlockFinishesNoProcessorAndReportsItsEnd)
{
    auto processor = processorFor(writeStereo("long.wav", qbtest::sineAudio(440.0, 60.0, 0.5f, 22050.0)),
                                  {"DJZGainDetector"});
    // Held after its first block until the start is answered with the cancellation.
    processor->setIsProcessingPaused(true);
    _delegate.onStart = [](QBAudioProcessor& p) { p.cancel(); };
    runToEnd(processor);
    EXPECT_EQ(_delegate.calls.back(), "end");
    EXPECT_FALSE(_delegate.exited);
    EXPECT_LE(_delegate.progress.size(), 1u);
    EXPECT_LE(processor->currentProgress(), 16384.0f / (60 * 22050));
}

// The tempo analysis computes on worker threads of its own. A cancelled run lets them go on its
// own threads before it ends, not where its processors are released later (the main thread,
// which must not wait for analysis threads).
TEST_F(QBAudioProcessorTest, ACancelledRunLetsItsProcessorsHelperThreadsGoBeforeItEnds)
{
    _device.emplace([] {
        platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
        profile.coreCount = 4;
        return profile;
    }());
    const std::string helperName = platform::Thread::kernelNameFor(platform::Thread::nameForClass("DJQMBeatTrackingKit"));
    const auto helpersAlive = [&helperName] {
        std::size_t alive = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            alive += name == helperName;
        }
        return alive;
    };
    // Helpers of earlier tests' runs can only go while this test runs, never come.
    const std::size_t before = helpersAlive();
    // Held after its first block, which makes the tempo analysis and its helpers; the main
    // loop does not turn until the run has ended, so its processors are still held then.
    auto processor = processorFor(writeStereo("helpers.wav", qbtest::drumAudio(120.0, 60.0)), {"DJBPMDetector"});
    processor->setIsProcessingPaused(true);
    _queue->addOperation(processor);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (helpersAlive() <= before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(helpersAlive(), before);
    processor->cancel();
    while (!processor->isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(processor->isFinished());
    EXPECT_LE(helpersAlive(), before);
    EXPECT_FALSE(processor->processors().empty());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return _delegate.finished.load(); }));
}

TEST_F(QBAudioProcessorTest, APausedRunWaitsBetweenBlocksUntilItIsLetGo)
{
    auto processor = processorFor(writeStereo("paused.wav", qbtest::sineAudio(440.0, 30.0, 0.5f, 22050.0)),
                                  {"DJZGainDetector"});
    processor->setIsProcessingPaused(true);
    _queue->addOperation(processor);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !_delegate.progress.empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(processor->currentProgress(), 16384.0f / (30 * 22050));
    processor->setIsProcessingPaused(false);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return processor->isFinished() && _delegate.finished; }));
    EXPECT_TRUE(_delegate.exited);
    EXPECT_NEAR(processor->currentProgress(), 1.0f, 0.01f);

    const platform::LogCapture log;
    auto unpausable = platform::make<QBAudioProcessor>(platform::URL(), nullptr, false);
    unpausable->setIsProcessingPaused(true);
    EXPECT_EQ(log.count("pausing not enabled"), 1u);
}

// What the file holds above the analysis stream's band: loud tones between 12 and 18 kHz
// over a quiet low one, changing in level so that the loudness range is not 0.
std::vector<std::vector<float>> brightChannels(int rate, std::uint32_t channels, double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::vector<float>> audio(channels, std::vector<float>(frames));
    constexpr double kPi = 3.14159265358979323846;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double swell = 0.55 + 0.45 * std::sin(2.0 * kPi * 0.2 * t);
        double high = 0.0;
        for (double frequency : {12500.0, 14200.0, 16100.0, 17800.0})
            high += std::sin(2.0 * kPi * frequency * t + frequency);
        const double low = 0.05 * std::sin(2.0 * kPi * 220.0 * t);
        for (std::uint32_t c = 0; c < channels; ++c)
            audio[c][i] = static_cast<float>(0.18 * swell * high * (c == 0 ? 1.0 : 0.8) + low);
    }
    return audio;
}

/// libebur128 (through the program's meter) over `channels` at `rate`, a mono file's channel
/// on both sides as the program plays it.
std::pair<float, float> meteredLoudness(const std::vector<std::vector<float>>& channels, int rate)
{
    std::int32_t error = 0;
    const auto frames = static_cast<std::int32_t>(channels.front().size());
    auto meter = DJEBUR128LoudnessMeter::create(rate, 2, frames, 4096, error);
    EXPECT_EQ(error, 0);
    if (!meter)
        return {NAN, NAN};
    const float* pointers[2] = {channels.front().data(), channels.back().data()};
    meter->process(pointers, frames);
    return {meter->programmeLoudness(), meter->loudnessRange()};
}

struct FileRateCase {
    const char* name;
    int rate;
    std::uint32_t channels;
    const char* extension;  // "wav" as written, else encoded by ffmpeg
    const char* codec;
};

class QBAudioProcessorFileRateTest : public QBAudioProcessorTest, public ::testing::WithParamInterface<FileRateCase> {};

// The loudness is measured on the file's frames at the file's own rate, before they are
// converted to the analysis rate, whose band ends at 11 kHz: a track with its loudness above
// that gets what libebur128 gives at the file's rate, to a hundredth of a unit, where the
// analysis stream would put it several units lower.
TEST_P(QBAudioProcessorFileRateTest, LoudnessIsMeasuredAtTheFilesOwnRate)
{
    const FileRateCase& c = GetParam();
    const std::string wav = _files.writeWav(std::string(c.name) + ".wav", brightChannels(c.rate, c.channels, 12.0), c.rate);
    const std::string path = std::string(c.extension) == "wav"
                                 ? wav
                                 : _files.encode(wav, std::string(c.name) + "." + c.extension, c.codec);
    ASSERT_FALSE(path.empty());
    const std::vector<std::vector<float>> decoded = qbtest::DecodedAudio::readFile(path);
    ASSERT_EQ(decoded.size(), c.channels);
    const auto [fileLoudness, fileRange] = meteredLoudness(decoded, c.rate);

    auto processor = processorFor(path, {"DJZGainDetector", "DJWaveformProcessor"});
    runToEnd(processor);
    ASSERT_FALSE(processor->processingDidFail());
    ASSERT_EQ(_delegate.exitResult.count("newGainInfo"), 1u);
    const ValueDictionary& gain = _delegate.exitResult.at("newGainInfo").asDictionary();
    EXPECT_EQ(gain.count("errorOccured"), 0u);
    EXPECT_NEAR(gain.at("AutoTitleGain").toFloat(), fileLoudness, 0.01f);
    EXPECT_NEAR(gain.at("AutoTitleGainLoudnessRange").toFloat(), fileRange, 0.1f);
    // The other processors still take the analysis stream.
    EXPECT_EQ(_delegate.exitResult.count("waveInfo"), 1u);

    // What the analysis stream would have measured: the track is a test of the rate.
    platform::Error error;
    const platform::StreamFormat analysis = QBAudioProcessor::format();
    platform::Ref<CAFileReader> reader = CAFileReader::readerWithURL(platform::URL::fileURL(path), &analysis, {}, &error);
    ASSERT_TRUE(reader);
    DJAudioFileTraverser traverser(reader);
    std::vector<std::vector<float>> stream(2);
    platform::AudioBufferStorage block(2, 4096);
    while (traverser.framesRemaining() > 0) {
        platform::AudioBuffers buffers = block.sized(4096);
        std::uint32_t frames = 4096;
        ASSERT_TRUE(traverser.readAudioIntoBuffer(buffers, frames));
        for (std::uint32_t channel = 0; channel < 2; ++channel)
            stream[channel].insert(stream[channel].end(), buffers.channel(channel), buffers.channel(channel) + frames);
    }
    EXPECT_LT(meteredLoudness(stream, 22050).first, fileLoudness - 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, QBAudioProcessorFileRateTest,
                         ::testing::Values(FileRateCase{"wav44100", 44100, 2, "wav", ""},
                                           FileRateCase{"wav48000", 48000, 2, "wav", ""},
                                           FileRateCase{"wav96000", 96000, 2, "wav", ""},
                                           FileRateCase{"monoWav44100", 44100, 1, "wav", ""},
                                           FileRateCase{"mp3At44100", 44100, 2, "mp3", "-c:a libmp3lame -b:a 320k"},
                                           FileRateCase{"mp3At48000", 48000, 2, "mp3", "-c:a libmp3lame -b:a 320k"},
                                           FileRateCase{"oggAt44100", 44100, 2, "ogg", "-c:a libvorbis -q:a 8"}),
                         [](const ::testing::TestParamInfo<FileRateCase>& info) { return std::string(info.param.name); });

}  // namespace
