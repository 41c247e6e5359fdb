/*
 * Drives a file player from load to playback end with real files, its feeder thread and its render
 * callback. Requests made on the test thread are taken over by a render cycle, the feeder then
 * moves or refills the ring buffer, and notices reach the main loop; the tests therefore render,
 * wait for the feeder and run the main loop in that order. Most signals encode their frame number,
 * so each output sample tells which file frame was played. Other tests pull the player through an
 * audio graph, hold the feeder back, or count allocations and waiting locks on the render thread.
 */
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"

#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"
#include "Classes/tracks/QBProcessingLibraryController.h"
#include "Classes/tracks/QBProcessingLibraryControllerDelegate.h"
#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Classes/QBFilePlayer/QBThreadClient.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include "Classes/decks/DeckTestTrack.h"
#include "Support/AllocationCounter.h"
#include "Support/AnalysisAudio.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/BlockingLockCounter.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

namespace {

using qbtest::AudioFixtureFiles;
using qbtest::MainLoopWaiter;

// A signal whose samples name their frame: the left channel counts frames modulo 32,768 and
// the right channel counts the wraps, both exact in 16-bit PCM.
std::vector<std::vector<float>> indexSignal(std::size_t frames)
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
        // The division is by 32767 here and by 32768 in the expected values: a counter k is
        // written as the 16-bit integer k and comes back as k / 32768. Frame 40000 is stored as
        // 7232 on the left and 1 on the right.
        channels[0][i] = float(i % 32768) / 32767.0f;
        channels[1][i] = float(i / 32768) / 32767.0f;
    }
    return channels;
}

float expectedLeft(std::int64_t frame) { return float(frame % 32768) / 32768.0f; }
float expectedRight(std::int64_t frame) { return float(frame / 32768) / 32768.0f; }
// Inverse of the index signal: 7232 / 32768 on the left and 1 / 32768 on the right give 7232 +
// 32768 = 40000. It needs untouched samples, so it cannot be used inside a fade or with a volume
// other than 1.
std::int64_t frameOf(float left, float right)
{
    return std::lround(left * 32768.0f) + 32768 * std::lround(right * 32768.0f);
}

std::vector<std::vector<float>> constantSignal(std::size_t frames, float left, float right)
{
    return {std::vector<float>(frames, left), std::vector<float>(frames, right)};
}

// A multichannel mixer feeding the output unit, which plays into the given device.
struct MixerIntoDevice {
    platform::AudioGraph graph;
    platform::AudioNodeId output = 0;
    platform::AudioNodeId mixer = 0;

    // Leaves the graph built but not initialized, so the caller can still attach the player or a
    // callback. The device is moved into the output unit; a caller that needs it later keeps a
    // plain reference taken before the call. The assertions only leave this method, hence the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void build(std::unique_ptr<platform::AudioOutputDevice> device, std::uint32_t mixerInputs = 1)
    {
        using namespace platform;
        ASSERT_TRUE(graph.addNode({ComponentType::output, ComponentSubType::deviceOutput, ComponentMaker::builtIn}, output).ok());
        ASSERT_TRUE(graph.addNode({ComponentType::mixer, ComponentSubType::multichannelMixer, ComponentMaker::builtIn}, mixer).ok());
        // The processors are looked up only after the graph has been opened, and the device and
        // formats are set on them before the nodes are connected.
        ASSERT_TRUE(graph.open().ok());
        AudioProcessor* processor = nullptr;
        ASSERT_TRUE(graph.processorOf(output, processor).ok());
        auto& outputUnit = static_cast<OutputProcessor&>(*processor);
        ASSERT_TRUE(outputUnit.setStreamFormat(AudioScope::input, 0, StreamFormat::render(2)).ok());
        ASSERT_TRUE(outputUnit.setDevice(std::move(device)).ok());
        if (mixerInputs != 1) {
            ASSERT_TRUE(graph.processorOf(mixer, processor).ok());
            ASSERT_TRUE(processor->setElementCount(AudioScope::input, mixerInputs).ok());
        }
        ASSERT_TRUE(graph.connect(mixer, 0, output, 0).ok());
    }
};

struct Rendered {
    std::vector<float> left;
    std::vector<float> right;
    std::uint32_t flags = 0;
};

// A rate source that scratches on demand.
class FakeRateDelegate final : public QBRateDelegate {
public:
    bool scratching = false;
    bool keyLock = false;
    float tempo = 1.0f;
    // In seconds: the key-lock test sets 0.5, which is frame 22050 at 44100 Hz.
    float heard = 0.0f;
    // The rate passes through unchanged, so this delegate influences only the scratch, key-lock,
    // tempo and heard-position answers.
    float rateForRenderCycleAtCurrentTimeBufferSize(float rate, float, std::uint32_t) noexcept override { return rate; }
    bool isScratching() const noexcept override { return scratching; }
    bool scratchAnimationMode() const noexcept override { return false; }
    float masterSpeed() const noexcept override { return tempo; }
    float currentAbsoluteAudioTime() const noexcept override { return heard; }
    bool preservesPitch() const noexcept override { return keyLock; }
};

// One player pulled by hand through its render callback, with its notifications recorded.
class PlayerHarness {
public:
    // Both observers are bound to this one player, so two harnesses in a test do not count each
    // other's notices. A null manager leaves the choice of the feeder thread to the player; the
    // tests that hold the feeder back pass their own.
    explicit PlayerHarness(QBFilePlayerOptions options = {},
                           QBClientSampleFormat sampleFormat = QBClientSampleFormat::float32,
                           platform::Ref<QBAudioThreadManager> manager = nullptr)
        : player(platform::make<QBAudioFilePlayer>(QBAudioUnitInput{nullptr, 0, 0, sampleFormat},
                                                   QBAbstractFilePlayer::defaultRenderFormat(), std::move(manager),
                                                   options))
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        _loading = center.addObserver(DJPlayerDidFinishLoading, player.get(),
                                      [this](const platform::Notification& n) { loadings.push_back(n.userInfo); });
        _playback = center.addObserver(DJPlayerDidFinishPlayback, player.get(),
                                       [this](const platform::Notification& n) {
                                           ++finishedPlayback;
                                           // Once false it stays false, so a single notice with a
                                           // wrong object or with user info is still visible at
                                           // the end of the test.
                                           playbackNoticesWellFormed &= n.object.get() == player.get() &&
                                                                        n.userInfo.empty();
                                       });
    }

    // Sets the URL and waits for the loading notification; answers its user info.
    platform::ValueDictionary load(const platform::URL& url)
    {
        // The count is taken before the URL is set, so a notification left from an earlier load
        // cannot end the wait.
        const std::size_t before = loadings.size();
        player->setURL(url);
        EXPECT_TRUE(MainLoopWaiter::runUntil([&] { return loadings.size() > before; }));
        return loadings.empty() ? platform::ValueDictionary{} : loadings.back();
    }
    platform::ValueDictionary load(const std::string& path) { return load(platform::URL::fileURL(path)); }

    // Waits until `done` holds, ringing the feeder (which sleeps after 32,768 frames).
    bool waitForFeeder(const std::function<bool()>& done)
    {
        // The condition is checked before each ring, so a state already reached costs no wake-up.
        // A single wake-up would not do: the feeder goes back to sleep after a limited amount, and
        // filling 65536 frames takes more than one.
        return MainLoopWaiter::runUntil([&] {
            if (done()) return true;
            player->wakeupReadThreadAndBlock(true);
            return false;
        });
    }
    // Waits until the rest of the file up to `to` is in the ring buffer.
    bool fill(std::int64_t to = -1)
    {
        // A negative target means the whole file. Use that only for files the ring can hold, since
        // the wait is for the last frame to have been read.
        const std::int64_t end = to < 0 ? player->duration() : to;
        return waitForFeeder([&] { return player->audioBuffer().nextFileReadPosition(false) >= end; });
    }
    // Waits until the ring buffer stands at `frame` with `frames` frames ahead of it. A
    // stopped player gets one render cycle first: the feeder acts on requests only once the
    // render thread has taken them over.
    bool settleAt(std::int64_t frame, std::uint32_t frames = 8192, bool reverse = false)
    {
        if (!player->playing()) render(16);
        return waitForFeeder([&] {
            const QBAudioBuffer& ring = player->audioBuffer();
            // Both halves matter: the position alone may already be right while the frames ahead
            // of it are still being read.
            return ring.currentFilePositionOfReadOffset() == frame && ring.numFramesAvailableToRead(reverse) >= frames;
        });
    }

    // One render cycle of `frames` frames through the render callback.
    Rendered render(std::uint32_t frames)
    {
        platform::AudioBufferStorage storage(2, frames);
        platform::AudioBuffers io = storage.sized(frames);
        // The buffers start at 9.0, so a cycle the player leaves unwritten cannot pass for
        // silence; silence has to be written as zeros.
        for (std::uint32_t c = 0; c < 2; ++c) std::fill_n(io.channel(c), frames, 9.0f);   // stale data
        Rendered out;
        const platform::RenderTime time{_sampleTime, 0};
        _sampleTime += frames;
        const platform::RenderCallback callback = player->renderCallback();
        {
            // Marks the test thread as an audio thread for the callback only. Waits and main loop
            // work outside this block do not count as render work.
            const platform::rt::AudioThreadScope audioThread;   // the test renders as the render thread
            callback.function(callback.context, out.flags, time, 0, frames, io);
        }
        out.left.assign(io.channel(0), io.channel(0) + frames);
        out.right.assign(io.channel(1), io.channel(1) + frames);
        return out;
    }
    // `cycles` cycles of `frames` frames, joined.
    Rendered renderCycles(int cycles, std::uint32_t frames)
    {
        Rendered all;
        for (int i = 0; i < cycles; ++i) {
            Rendered one = render(frames);
            all.left.insert(all.left.end(), one.left.begin(), one.left.end());
            all.right.insert(all.right.end(), one.right.begin(), one.right.end());
            // The flags of all cycles are joined with OR: a silence flag in the result means at
            // least one cycle set it, and its absence means none did.
            all.flags |= one.flags;
        }
        return all;
    }

    platform::Ref<QBAudioFilePlayer> player;
    std::vector<platform::ValueDictionary> loadings;
    int finishedPlayback = 0;
    bool playbackNoticesWellFormed = true;   // object the player, no user info

private:
    double _sampleTime = 0.0;
    // Declared last, so the tokens are destroyed before the player and before the records their
    // callbacks write to.
    platform::NotificationCenter::Token _loading;
    platform::NotificationCenter::Token _playback;
};

// A missing entry counts as failure too, so tests that care whether the entry exists check its
// count separately.
bool success(const platform::ValueDictionary& info)
{
    const auto entry = info.find("LoadingSuccess");
    return entry != info.end() && entry->second.toBool();
}

class QBAudioFilePlayerTest : public ::testing::Test {
protected:
    // A loaded 44.1 kHz index-signal file of `frames` frames, in the ring buffer as far as it
    // holds (wholly up to 65,536 frames).
    void loadIndexFile(PlayerHarness& harness, std::size_t frames = 44100)
    {
        const std::string path = files.writeWav("index.wav", indexSignal(frames));
        ASSERT_TRUE(success(harness.load(path)));
        ASSERT_EQ(harness.player->duration(), std::int64_t(frames));
        // The target is capped because the default ring is 114688 frames long: waiting for the end
        // of a file of 200000 frames would never succeed.
        ASSERT_TRUE(harness.fill(std::min<std::int64_t>(std::int64_t(frames), 65536)));
    }

    AudioFixtureFiles files;
};

// Playback

TEST_F(QBAudioFilePlayerTest, PullsA44kWavSampleExact)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setPlaying(true);
    // 86 cycles of 512 stop 68 frames short of the file's 44100, so the end of the file plays no
    // part here.
    const Rendered out = harness.renderCycles(86, 512);   // 44,032 frames
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_EQ(out.left[i], expectedLeft(std::int64_t(i))) << "frame " << i;
        ASSERT_EQ(out.right[i], expectedRight(std::int64_t(i))) << "frame " << i;
    }
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 44032.0 / 44100.0, 1e-6);
}

// Reads the float samples of a WAV file written by the file device.
std::vector<float> readFloatWav(const std::string& path, std::uint32_t& channels)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const std::string id(bytes.data() + at, 4);
        if (id == "fmt ") {
            std::uint16_t count = 0;
            // The channel count follows the 8-byte chunk header and the 2-byte format tag, hence
            // offset 10.
            std::memcpy(&count, bytes.data() + at + 10, 2);
            channels = count;
        } else if (id == "data") {
            // The announced size is cut to the bytes really present, so a data chunk whose header
            // claims too much cannot lead to a read past the end.
            const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
            samples.resize(available / 4);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 4);
            break;
        }
        // Chunks of odd size are followed by one padding byte that the size does not include.
        at += 8 + size + (size & 1);
    }
    return samples;
}

TEST_F(QBAudioFilePlayerTest, PlaysA44kWavThroughAMixerIntoTheFileDeviceSampleExact)
{
    using namespace platform;
    PlayerHarness harness;
    loadIndexFile(harness);
    const std::string path = files.folder().pathOf("out.wav");
    // The device stops after 40960 frames, short of the file's 44100, and runs without pacing, so
    // each frame compared below is file audio. The reference is taken before the device moves into
    // the graph.
    auto device = std::make_unique<FileAudioDevice>(path, platform::FileDevicePacing::unpaced, 40960, 44100.0, 2, 512);
    FileAudioDevice& fileDevice = *device;
    MixerIntoDevice chain;
    ASSERT_NO_FATAL_FAILURE(chain.build(std::move(device)));
    platform::AudioGraph& graph = chain.graph;
    const platform::AudioNodeId mixer = chain.mixer;
    harness.player->replaceAudioUnit(graph, mixer);
    EXPECT_EQ(harness.player->audioUnit(), mixer);
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.update().ok());
    harness.player->setPlaying(true);
    ASSERT_TRUE(graph.start().ok());
    ASSERT_TRUE(fileDevice.waitUntilLimitReached(30.0));
    // The graph is stopped before the file is read back, so the device is no longer being fed
    // while the samples are compared.
    ASSERT_TRUE(graph.stop().ok());

    std::uint32_t channels = 0;
    const std::vector<float> samples = readFloatWav(path, channels);
    ASSERT_EQ(channels, 2u);
    ASSERT_GE(samples.size(), 40960u * 2);
    for (std::size_t i = 0; i < 40960; ++i) {
        ASSERT_EQ(samples[2 * i], expectedLeft(std::int64_t(i))) << "frame " << i;
        ASSERT_EQ(samples[2 * i + 1], expectedRight(std::int64_t(i))) << "frame " << i;
    }
}

TEST_F(QBAudioFilePlayerTest, FortyEightKilohertzFilePlaysAtTheRightLengthAndSpeed)
{
    PlayerHarness harness;
    const std::vector<float> tone = qbtest::SignalProbe::sine(1000.0, 48000, 0.5f, 48000.0);
    ASSERT_TRUE(success(harness.load(files.writeWav("tone48.wav", {tone, tone}, 48000))));
    // 48000 frames at 48 kHz become 48000 * 44100 / 48000 = 44100 frames at the render rate; the
    // tolerance of two frames leaves room for the converter's edges.
    EXPECT_NEAR(double(harness.player->duration()), 44100.0, 2.0);
    EXPECT_NEAR(harness.player->durationInSeconds(), 1.0, 1e-4);
    ASSERT_TRUE(harness.fill());
    harness.player->setPlaying(true);
    const Rendered out = harness.renderCycles(40, 1024);
    // A 1 kHz tone at 48 kHz is still 1 kHz at the render rate.
    const double at1k = qbtest::SignalProbe::toneAmplitude(out.left, 1000.0, 4410, 22050);
    // Playing the 48 kHz samples unconverted at 44.1 kHz would raise the tone to 1000 * 48000 /
    // 44100, about 1088 Hz. Almost nothing may be found there.
    const double at1088 = qbtest::SignalProbe::toneAmplitude(out.left, 1088.0, 4410, 22050);
    EXPECT_NEAR(at1k, 0.5, 0.02);
    EXPECT_LT(at1088, 0.02);
}

TEST_F(QBAudioFilePlayerTest, AacFileStartsAtItsFirstRealSample)
{
    PlayerHarness harness;
    const std::string wav = files.writeWav("click.wav", AudioFixtureFiles::toneWithClick(44100, 3000));
    const std::string aac = files.encode(wav, "click.m4a", "-c:a aac -b:a 192k");
    ASSERT_FALSE(aac.empty());
    ASSERT_TRUE(success(harness.load(aac)));
    ASSERT_TRUE(harness.fill(8192));
    harness.player->setPlaying(true);
    const Rendered out = harness.renderCycles(8, 512);
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i)
        if (std::fabs(out.left[i]) > std::fabs(out.left[loudest])) loudest = i;
    // AAC encoders put priming samples in front of the audio. If these were played, the click
    // would come later than frame 3000; one frame of tolerance covers the lossy coding.
    EXPECT_NEAR(double(loudest), 3000.0, 1.0);
}

TEST_F(QBAudioFilePlayerTest, ReversePlayOf1000FramesFrom10000EndsAt9000)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setStartFrame(10000);
    // The frames have to lie behind position 10000, so the wait asks for them in the reverse
    // direction; frames ahead of it would not help this playback.
    ASSERT_TRUE(harness.settleAt(10000, 4096, true));
    harness.player->setReverse(true);
    harness.player->setPlaying(true);
    const Rendered out = harness.renderCycles(2, 500);
    // A position stands between frames: backwards from 10000 the first frame delivered is 9999,
    // and after 1000 frames the last is 9000, which is also the final position.
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ(frameOf(out.left[i], out.right[i]), 10000 - 1 - std::int64_t(i)) << "frame " << i;
    EXPECT_EQ(harness.player->audioBuffer().currentFilePositionOfReadOffset(), 9000);
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 9000.0 / 44100.0, 1e-6);
}

TEST_F(QBAudioFilePlayerTest, VolumeScalesTheDeliveredFrames)
{
    PlayerHarness harness;
    ASSERT_TRUE(success(harness.load(files.writeWav("half.wav", constantSignal(8192, 0.5f, 0.25f)))));
    ASSERT_TRUE(harness.fill());
    harness.player->setVolume(0.5f);
    harness.player->setPlaying(true);
    const Rendered out = harness.render(256);
    // The expected value starts from the 16-bit form of 0.5, because the file stores that and not
    // the float itself.
    EXPECT_FLOAT_EQ(out.left[100], AudioFixtureFiles::quantized(0.5f) * 0.5f);
    EXPECT_FLOAT_EQ(out.right[100], AudioFixtureFiles::quantized(0.25f) * 0.5f);
}

struct MonoCase {
    float left;
    float right;
    float volume;
    float expected;
};

class QBAudioFilePlayerMonoTest : public QBAudioFilePlayerTest, public ::testing::WithParamInterface<MonoCase> {};

TEST_P(QBAudioFilePlayerMonoTest, MixesStereoToTheClippedMean)
{
    const MonoCase c = GetParam();
    PlayerHarness harness;
    ASSERT_TRUE(success(harness.load(files.writeWav("mono.wav", constantSignal(8192, c.left, c.right)))));
    ASSERT_TRUE(harness.fill());
    harness.player->setMixStereoToMono(true);
    harness.player->setVolume(c.volume);
    harness.player->setPlaying(true);
    const Rendered out = harness.render(256);
    EXPECT_NEAR(out.left[10], c.expected, 1e-4);
    EXPECT_NEAR(out.right[10], c.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, QBAudioFilePlayerMonoTest,
                         ::testing::Values(MonoCase{0.8f, 0.6f, 1.0f, 0.7f}, MonoCase{0.75f, 0.75f, 2.0f, 1.0f},
                                           MonoCase{-0.75f, -0.75f, 2.0f, -1.0f}));

TEST_F(QBAudioFilePlayerTest, FixedPointUnitGetsClippedSamplesScaledBy2To24)
{
    PlayerHarness harness({}, QBClientSampleFormat::fixed8_24);
    ASSERT_TRUE(success(harness.load(files.writeWav("fixed.wav", constantSignal(8192, 0.5f, 0.75f)))));
    ASSERT_TRUE(harness.fill());
    harness.player->setVolume(2.0f);   // right channel 1.5: clipped to 1.0
    harness.player->setPlaying(true);
    constexpr std::uint32_t kFrames = 256;
    std::vector<std::int32_t> left(kFrames), right(kFrames);
    // The harness renders into float storage, so the buffers are laid over 32-bit integers by hand
    // here. The vectors own the memory and have to outlive the callback.
    platform::AudioBuffers io;
    io.setCount(2);
    io[0].data = left.data();
    io[1].data = right.data();
    io.setFrameCount(kFrames);
    std::uint32_t flags = 0;
    const platform::RenderCallback callback = harness.player->renderCallback();
    const platform::rt::AudioThreadScope audioThread;   // the test renders as the render thread
    callback.function(callback.context, flags, {}, 0, kFrames, io);
    EXPECT_EQ(left[10], std::int32_t(std::lrint(AudioFixtureFiles::quantized(0.5f) * 2.0f * 16777216.0f)));
    // 1.5 is clipped to 1.0 before the conversion, and 1.0 in 8.24 fixed point is 2^24 = 16777216.
    EXPECT_EQ(right[10], 16777216);
}

// Loops

TEST_F(QBAudioFilePlayerTest, BufferedLoopWrapsInOneBufferWithoutSilenceOrFade)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setLoopRegion(1000.0f / 44100.0f, 5000.0f / 44100.0f);
    // Repeats the way from float seconds to a whole frame, including the cut towards zero. The
    // float quotient may land just below 1000, so the edges are computed and not written as
    // constants.
    const std::int64_t loopStart = std::int64_t(double(1000.0f / 44100.0f) * 44100.0);
    const std::int64_t loopEnd = std::int64_t(double(5000.0f / 44100.0f) * 44100.0);
    ASSERT_TRUE(harness.player->isLoopRegionInRingBuffer());
    harness.player->setStartFrame(4800);
    ASSERT_TRUE(harness.settleAt(4800));
    harness.player->setLooping(true);
    harness.render(1);   // not playing yet: the loop request reaches the feeder
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->looping(); }));
    const std::uint64_t rounds = harness.player->readThreadManager().numberOfRounds();
    // Two more completed rounds ensure that at least one whole feeder round began after the loop
    // request was visible; the round in progress when the count was taken might have missed it.
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->readThreadManager().numberOfRounds() >= rounds + 2; }));
    harness.player->setPlaying(true);
    const Rendered out = harness.render(512);
    // With a loop end of 5000 the first 200 samples are 4800 to 4999 and the other 312 start at
    // the loop start. Each sample has to be exact, which rules out a gap as well as a fade.
    const std::int64_t head = loopEnd - 4800;
    for (std::int64_t i = 0; i < 512; ++i) {
        const std::int64_t expected = i < head ? 4800 + i : loopStart + (i - head);
        ASSERT_EQ(frameOf(out.left[std::size_t(i)], out.right[std::size_t(i)]), expected) << "frame " << i;
    }
    EXPECT_EQ(out.flags & platform::RenderFlags::outputIsSilence, 0u);
    EXPECT_EQ(harness.player->audioBuffer().currentFilePositionOfReadOffset(), loopStart + (512 - head));
}

TEST_F(QBAudioFilePlayerTest, UnbufferedLoopEndsInSilenceFadesOutJumpsAndFadesIn)
{
    PlayerHarness harness;
    loadIndexFile(harness, 200000);   // longer than the ring buffer holds
    // Play from 150,000 with the loop 1,000 … 150,300: its start is long gone from the buffer.
    harness.player->setStartFrame(150000);
    ASSERT_TRUE(harness.settleAt(150000));
    harness.player->setLoopRegion(1000.0f / 44100.0f, 150300.0f / 44100.0f);
    const auto loopStart = std::int64_t(double(1000.0f / 44100.0f) * 44100.0);
    const auto loopEnd = std::int64_t(double(150300.0f / 44100.0f) * 44100.0);
    // The ring is 114688 frames long and stands at 150000, so it cannot hold frame 1000 and the
    // loop end at once. The wrap therefore needs a jump by the feeder.
    ASSERT_FALSE(harness.player->isLoopRegionInRingBuffer());
    harness.player->setLooping(true);
    harness.render(1);
    const std::uint64_t rounds = harness.player->readThreadManager().numberOfRounds();
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->readThreadManager().numberOfRounds() >= rounds + 2; }));
    harness.player->setPlaying(true);
    const Rendered first = harness.render(512);
    const std::int64_t head = loopEnd - 150000;
    for (std::int64_t i = 0; i < head; ++i)   // the frames before the loop end, faded out at their end
        EXPECT_LE(std::fabs(first.left[std::size_t(i)]), expectedLeft(150000 + i) + 1e-6f);
    // The first frame is still exact, so the fade-out covers only the end of the stretch before
    // the loop end and not the whole of it.
    EXPECT_EQ(frameOf(first.left[0], first.right[0]), 150000);
    EXPECT_FLOAT_EQ(first.left[std::size_t(head - 1)], 0.0f);   // the fade-out ends at zero
    for (std::int64_t i = head; i < 512; ++i) ASSERT_EQ(first.left[std::size_t(i)], 0.0f) << "frame " << i;
    // The feeder jumps to the loop start; the next buffer starts the silent frames' count in.
    ASSERT_TRUE(harness.settleAt(loopStart));
    const Rendered second = harness.render(512);
    // The frames that were silent after the loop end are owed: with a loop end of 150300 these are
    // 512 - 300 = 212. Playback resumes that far into the loop, so the loop keeps its timing
    // although the jump took a while. Sample 200 is read because the fade-in is over by then.
    const std::int64_t owed = 512 - head;
    EXPECT_EQ(second.left[0], 0.0f);   // fade-in starts at zero
    EXPECT_EQ(frameOf(second.left[200], second.right[200]), loopStart + owed + 200);
    EXPECT_EQ(harness.player->audioBuffer().currentFilePositionOfReadOffset(), loopStart + owed + 512);
}

TEST_F(QBAudioFilePlayerTest, AJumpAskedForInTheCycleOfAnUnbufferedWrapIsNotLost)
{
    PlayerHarness harness;
    loadIndexFile(harness, 200000);
    harness.player->setStartFrame(150000);
    ASSERT_TRUE(harness.settleAt(150000));
    harness.player->setLoopRegion(1000.0f / 44100.0f, 150800.0f / 44100.0f);
    ASSERT_FALSE(harness.player->isLoopRegionInRingBuffer());
    harness.player->setLooping(true);
    harness.render(1);
    const std::uint64_t rounds = harness.player->readThreadManager().numberOfRounds();
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->readThreadManager().numberOfRounds() >= rounds + 2; }));
    harness.player->setPlaying(true);
    harness.render(256);                       // short of the loop end
    harness.player->setStartFrame(100000);     // asked for in the cycle that reaches the loop end
    const Rendered out = harness.render(1024);
    // After 256 frames playback stands at 150256, 544 frames before 150800, so from index 543 on
    // the output has to be silent.
    const std::int64_t head = 150800 - 150257;
    for (std::int64_t i = head; i < 1024; ++i) ASSERT_EQ(out.left[std::size_t(i)], 0.0f) << "frame " << i;
    ASSERT_TRUE(harness.waitForFeeder([&] {
        const std::int64_t at = harness.player->audioBuffer().currentFilePositionOfReadOffset();
        // Both possible outcomes end the wait: 100000 if the requested jump won, a position near
        // 1000 if the loop's own jump replaced it. A lost request then shows up at once in the
        // comparison below and not as a timeout.
        return at == 100000 || at < 10000;
    }));
    EXPECT_EQ(harness.player->audioBuffer().currentFilePositionOfReadOffset(), 100000);
}

TEST_F(QBAudioFilePlayerTest, PositionFarPastTheLoopEndPlaysOn)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setLoopRegion(1000.0f / 44100.0f, 5000.0f / 44100.0f);
    harness.player->setStartFrame(9000);   // 4,000 frames past the loop end: beyond the 2,048 tolerance
    ASSERT_TRUE(harness.settleAt(9000));
    harness.player->setLooping(true);
    harness.render(1);
    const std::uint64_t rounds = harness.player->readThreadManager().numberOfRounds();
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->readThreadManager().numberOfRounds() >= rounds + 2; }));
    harness.player->setPlaying(true);
    const Rendered out = harness.render(512);
    // 9000 + 511: playback simply went on, with neither a wrap to 1000 nor a fade over this
    // buffer's end.
    EXPECT_EQ(frameOf(out.left[511], out.right[511]), 9511);
}

// Jumps and moves

TEST_F(QBAudioFilePlayerTest, StartFrameAtTheFileLengthIsTakenAndOnePastIsIgnored)
{
    PlayerHarness harness;
    loadIndexFile(harness, 20000);
    harness.player->setStartFrame(20000);
    // The file length itself is a valid position, one past the last frame. The later requests for
    // 20001 and -1 must leave it unchanged.
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 20000.0 / 44100.0, 1e-6);
    harness.player->setStartFrame(20001);
    harness.player->setStartFrame(-1);
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 20000.0 / 44100.0, 1e-6);
}

TEST_F(QBAudioFilePlayerTest, StoppedJumpIsVisibleAtOnceAndPlaysFromThere)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setStartFrame(12345);
    // The requested position is shown before any render cycle or feeder round has run, so the
    // caller sees the jump at once.
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 12345.0 / 44100.0, 1e-6);   // before any cycle
    harness.render(256);   // stopped cycles do not overwrite it before the feeder moved
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 12345.0 / 44100.0, 1e-6);
    ASSERT_TRUE(harness.settleAt(12345));
    harness.player->setPlaying(true);
    const Rendered out = harness.render(256);
    EXPECT_EQ(frameOf(out.left[255], out.right[255]), 12345 + 255);
}

// A stopped deck jumps and starts at once, as a cue press followed by a spin does. Whether or
// not the feeder has moved the ring buffer before the start, the deck plays from the jump's
// target: never from where it stood, and a reverse start never takes the start of the file
// for its end.
class QBAudioFilePlayerStartAfterJumpTest : public QBAudioFilePlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QBAudioFilePlayerStartAfterJumpTest, PlaysFromTheJumpsTargetWhoeverWinsTheRace)
{
    const bool reverse = GetParam();
    PlayerHarness harness;
    loadIndexFile(harness);
    constexpr int kTries = 40;   // the feeder moves before the start in some of them
    constexpr std::uint32_t kCycle = 256;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Each try uses another target, so a position left from the previous try cannot be taken
        // for the right one.
        const std::int64_t target = 20000 + 100 * attempt;
        harness.player->setStartFrame(target);
        harness.render(kCycle);   // the stopped cycle takes the jump over and wakes the feeder
        harness.player->setReverse(reverse);
        harness.player->setPlaying(true);
        const Rendered start = harness.render(kCycle);
        // An entirely silent cycle means that the feeder had not yet moved the ring. The index
        // signal is not silent at these targets: frame 20000 alone has a left sample of 20000 /
        // 32768.
        const bool waited = qbtest::SignalProbe::peak(start.left) == 0.0;
        const std::int64_t first = reverse ? target - 1 : target;
        const std::int64_t step = reverse ? -1 : 1;
        if (!waited) { ASSERT_EQ(frameOf(start.left[0], start.right[0]), first) << "try " << attempt; }
        // A silent cycle uses up no frames, so the position remains at the target; otherwise it
        // has moved by one cycle. Backwards from 20000 the first frame is 19999, the cycle ends at
        // 19744, and the next one starts with 19743.
        const std::int64_t heard = waited ? target : target + step * kCycle;
        ASSERT_NEAR(harness.player->currentTimeInSeconds(), double(heard) / 44100.0, 1e-6) << "try " << attempt;
        ASSERT_TRUE(harness.waitForFeeder([&] {
            const QBAudioBuffer& ring = harness.player->audioBuffer();
            return ring.currentFilePositionOfReadOffset() == heard && ring.numFramesAvailableToRead(reverse) >= kCycle;
        })) << "try " << attempt;
        const Rendered next = harness.render(kCycle);
        ASSERT_EQ(frameOf(next.left[0], next.right[0]), reverse ? heard - 1 : heard)
            << "try " << attempt;
        // Returns the deck to a stopped, forward state at frame 0, so each try begins with a real
        // jump and with the race open again.
        harness.player->setPlaying(false);
        harness.player->setReverse(false);
        harness.player->setStartFrame(0);
        ASSERT_TRUE(harness.settleAt(0));
    }
    // Runs the main loop for 50 ms so that a playback end reported by mistake has time to arrive
    // before the count is checked.
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(harness.finishedPlayback, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, QBAudioFilePlayerStartAfterJumpTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Reverse" : "Forward"); });

TEST_F(QBAudioFilePlayerTest, JumpToFrameZeroIsSeamless)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setStartFrame(1);
    ASSERT_TRUE(harness.settleAt(1));
    // The wait renders its cycle before the feeder moves, and none has run since, so the marker
    // set by the jump is still there. After the jump to frame 0 the value is -1 and no reset is
    // marked.
    EXPECT_EQ(harness.player->nextTimeResetFrame(), 1);
    harness.render(64);   // a cycle resets the marker
    harness.player->setStartFrame(0);
    ASSERT_TRUE(harness.settleAt(0));
    EXPECT_EQ(harness.player->nextTimeResetFrame(), -1);
}

TEST_F(QBAudioFilePlayerTest, OffsetWhilePlayingMovesRelativeToTheLastCycleEnd)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);   // the last cycle ended at 2,048
    harness.player->setCurrentTimeOffsetFrames(0);        // nothing
    harness.player->setCurrentTimeOffsetFrames(-100000);  // before frame 0: ignored
    // The two requests before this one have no effect, an offset of zero and one that would end
    // before the file, so only these 10000 frames are applied.
    harness.player->setCurrentTimeOffsetFrames(10000);
    const Rendered fading = harness.render(512);   // takes the move over and fades out
    EXPECT_EQ(frameOf(fading.left[0], fading.right[0]), 2048);
    // The feeder moves from where that cycle ended, not from where the request was made.
    ASSERT_TRUE(harness.settleAt(2560 + 10000));
    const Rendered out = harness.render(512);
    EXPECT_EQ(frameOf(out.left[300], out.right[300]), 12560 + 300);
}

// Ends of the file

TEST_F(QBAudioFilePlayerTest, EndOfFileIsReportedOnceAndStandingStillReportsNothingMore)
{
    PlayerHarness harness;
    loadIndexFile(harness, 4096);
    harness.player->setPlaying(true);
    // 4096 frames are exactly eight cycles of 512, so the eighth still delivers a full buffer and
    // only the ninth finds nothing more to play.
    harness.renderCycles(9, 512);   // the end arrives in the ninth cycle; the rest stand still
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return harness.finishedPlayback >= 1; }));
    harness.renderCycles(8, 512);
    // Two further feeder rounds and then 50 ms of main loop give a repeated report both ways to
    // show up before the count is compared with one.
    const std::uint64_t rounds = harness.player->readThreadManager().numberOfRounds();
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->readThreadManager().numberOfRounds() >= rounds + 2; }));
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(harness.finishedPlayback, 1);
    EXPECT_TRUE(harness.playbackNoticesWellFormed);
}

struct RepeatCase {
    bool reverse;
    bool scratching;
    std::int64_t expectedJump;   // −1: no jump
};

class QBAudioFilePlayerRepeatTest : public QBAudioFilePlayerTest, public ::testing::WithParamInterface<RepeatCase> {};

// Forwards the end leads to a jump to 0, backwards the start leads to a jump to 8192, one past the
// last frame, so the next sample there is 8191. The exception is a scratch backwards into the
// start, which stays at 0. Each case begins 1024 frames before its end, which two cycles use up.
TEST_P(QBAudioFilePlayerRepeatTest, AutoRepeatWrapsAtTheEnds)
{
    const RepeatCase c = GetParam();
    PlayerHarness harness;
    loadIndexFile(harness, 8192);
    FakeRateDelegate delegate;
    delegate.scratching = c.scratching;
    harness.player->setDelegate(&delegate);
    harness.player->setAutoRepeat(true);
    const std::int64_t start = c.reverse ? 1024 : 8192 - 1024;
    harness.player->setStartFrame(start);
    ASSERT_TRUE(harness.settleAt(start, 1024, c.reverse));
    harness.player->setReverse(c.reverse);
    harness.player->setPlaying(true);
    harness.renderCycles(3, 512);   // two cycles reach the end, the third finds it
    if (c.expectedJump >= 0) {
        ASSERT_TRUE(harness.settleAt(c.expectedJump, 1024, c.reverse));
        const Rendered out = harness.render(512);
        const std::int64_t first = c.reverse ? c.expectedJump - 1 : c.expectedJump;
        EXPECT_EQ(frameOf(out.left[0], out.right[0]), first);
        EXPECT_EQ(harness.finishedPlayback, 0);
    } else {
        // Scratched backwards into frame 0: no jump to the end. The end is reported to the
        // main thread, which posts nothing while auto-repeat is on.
        const std::uint64_t rounds = harness.player->readThreadManager().numberOfRounds();
        ASSERT_TRUE(harness.waitForFeeder(
            [&] { return harness.player->readThreadManager().numberOfRounds() >= rounds + 2; }));
        EXPECT_EQ(harness.player->audioBuffer().currentFilePositionOfReadOffset(), 0);
        EXPECT_EQ(harness.player->currentTimeInSeconds(), 0.0f);
        MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(harness.finishedPlayback, 0);
    }
    // The delegate is declared after the harness and so is destroyed first; the player has to let
    // go of its pointer before that.
    harness.player->setDelegate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, QBAudioFilePlayerRepeatTest,
                         ::testing::Values(RepeatCase{false, false, 0}, RepeatCase{true, false, 8192},
                                           RepeatCase{true, true, -1}, RepeatCase{false, true, 0}));

TEST_F(QBAudioFilePlayerTest, AJumpAskedForInTheCycleThatFindsTheEndWinsOverAutoRepeat)
{
    PlayerHarness harness;
    loadIndexFile(harness, 8192);
    harness.player->setAutoRepeat(true);
    harness.player->setStartFrame(8192 - 1024);
    ASSERT_TRUE(harness.settleAt(8192 - 1024, 1024));
    harness.player->setPlaying(true);
    // Two cycles from 7168 reach 8192. The request for 3000 below is then taken over in the very
    // cycle that finds the end, where auto-repeat would ask for a jump to 0.
    harness.renderCycles(2, 512);             // at the end; the next cycle finds it
    harness.player->setStartFrame(3000);
    harness.render(512);
    ASSERT_TRUE(harness.settleAt(3000, 1024));
    const Rendered out = harness.render(512);
    EXPECT_EQ(frameOf(out.left[300], out.right[300]), 3300);
    EXPECT_EQ(harness.finishedPlayback, 0);
}

TEST_F(QBAudioFilePlayerTest, LeavingSlipModeWaitsForTheScratchAndJumpsToTheShadowPosition)
{
    PlayerHarness harness;
    loadIndexFile(harness, 60000);
    FakeRateDelegate delegate;
    harness.player->setDelegate(&delegate);
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);   // at 2,048
    harness.player->setSlipMode(true);
    harness.render(512);            // slip mode on from 2,048; the shadow is at 2,560
    // The shadow position is where playback would be without any interference. From here it grows
    // by 512 in each cycle, whatever happens to the real position.
    EXPECT_NEAR(harness.player->currentSlipModeTimeInSeconds(), 2560.0 / 44100.0, 1e-6);

    delegate.scratching = true;     // the scratch moves the real position far away
    harness.player->setStartFrame(30000);
    harness.render(512);
    ASSERT_TRUE(harness.settleAt(30000));
    // Three cycles since 2560, one of them taking over the jump, bring the shadow to 4096. The
    // real position has played only the two cycles after the move: 30000 + 1024 = 31024.
    harness.renderCycles(2, 512);
    EXPECT_TRUE(harness.player->isSlipping());
    EXPECT_NEAR(harness.player->currentSlipModeTimeInSeconds(), 4096.0 / 44100.0, 1e-6);
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 31024.0 / 44100.0, 1e-6);

    harness.player->setSlipMode(false);
    harness.render(512);            // still scratched: slip mode stays on
    EXPECT_NEAR(harness.player->currentSlipModeTimeInSeconds(), 4608.0 / 44100.0, 1e-6);
    delegate.scratching = false;
    harness.render(512);            // taken over: playback goes on where it would have been
    EXPECT_FALSE(harness.player->isSlipping());
    // The cycle that leaves slip mode counts as well: the shadow stood at 4608, and playback goes
    // on 512 frames later, at 5120.
    const std::int64_t target = 4608 + 512;
    ASSERT_TRUE(harness.settleAt(target));
    const Rendered out = harness.render(512);
    EXPECT_EQ(frameOf(out.left[300], out.right[300]), target + 300);
    harness.player->setDelegate(nullptr);
}

TEST_F(QBAudioFilePlayerTest, KeyLockedSlipRunsOnTheClockFromTheHeardPositionAtTheMasterTempo)
{
    PlayerHarness harness;
    loadIndexFile(harness, 60000);
    FakeRateDelegate delegate;
    delegate.keyLock = true;   // the player is pulled ahead of time: only the clock tells real time
    delegate.tempo = 1.5f;
    delegate.heard = 0.5f;
    harness.player->setDelegate(&delegate);
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);
    harness.player->setSlipMode(true);
    // The clock is read before and after each render call, since the moment the player reads it is
    // unknown. Slip mode begins between a and b and the shadow is last updated between c and d, so
    // the elapsed time lies between c - b and d - a.
    const double a = QBRateDelegate::monotonicTime();
    harness.render(512);
    const double b = QBRateDelegate::monotonicTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double c = QBRateDelegate::monotonicTime();
    harness.render(512);
    const double d = QBRateDelegate::monotonicTime();
    const double shadow = harness.player->currentSlipModeTimeInSeconds() * 44100.0;
    // At a tempo of 1.5 the shadow gains 66150 frames per second. The sleep of at least 20 ms
    // therefore moves it by 1323 frames or more, well beyond the 512 of one cycle, so counting
    // cycles would not pass.
    const double rate = 44100.0 * 1.5;
    EXPECT_GE(shadow, 22050.0 + (c - b) * rate - 1.0);
    EXPECT_LE(shadow, 22050.0 + (d - a) * rate + 1.0);

    harness.player->setSlipMode(false);
    const double e = QBRateDelegate::monotonicTime();
    harness.render(512);
    const double f = QBRateDelegate::monotonicTime();
    // Playback goes on where the clock says it would have been.
    const double low = 512.0 + 22050.0 + (e - b) * rate - 1.0;
    // The leading 512 is the cycle that leaves slip mode, as in the test without key lock; 22050
    // is the heard position of 0.5 seconds, and one frame of slack absorbs rounding.
    const double high = 512.0 + 22050.0 + (f - a) * rate + 1.0;
    EXPECT_TRUE(harness.waitForFeeder([&] {
        const auto at = double(harness.player->audioBuffer().currentFilePositionOfReadOffset());
        return at >= low && at <= high;
    }));
    harness.player->setDelegate(nullptr);
}

TEST_F(QBAudioFilePlayerTest, TheRatesPlayAndDirectionRequestsComeAfterTheMainThreadsAndStand)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setPlaying(true);
    harness.render(512);
    // The main thread's last request was to play. This later one from the render side stops the
    // deck and has to stand: the second silent cycle shows that the older request is not applied
    // again.
    harness.player->setPlayingAndReverseFromRenderThread(false, false);   // the rate stopped the deck
    EXPECT_EQ(qbtest::SignalProbe::peak(harness.render(512).left), 0.0);
    EXPECT_EQ(qbtest::SignalProbe::peak(harness.render(512).left), 0.0);           // and no new request undoes it
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 512.0 / 44100.0, 1e-6);

    harness.player->setPlayingAndReverseFromRenderThread(true, false);
    // A right sample of 0 can be passed in because the frames here are below 32768, where the
    // right channel has counted no wrap yet.
    EXPECT_EQ(frameOf(harness.render(512).left[0], 0.0f), 512);
    harness.player->setPlayingAndReverseFromRenderThread(true, true);   // backwards in the same cycle
    const Rendered back = harness.render(512);
    // The forward cycle ended at 1024, so the reverse one plays 1023 down to 512 without losing a
    // cycle at the turn.
    EXPECT_EQ(frameOf(back.left[0], back.right[0]), 1023);
    EXPECT_EQ(frameOf(back.left[511], back.right[511]), 512);

    harness.player->setPlaying(false);   // a newer request of the main thread wins again
    // The stop is taken over by this cycle, so silence is demanded only of the one after it.
    harness.render(512);
    EXPECT_FALSE(harness.player->playing());
    EXPECT_EQ(qbtest::SignalProbe::peak(harness.render(512).left), 0.0);
}

struct RingBufferCase {
    QBFilePlayerOptions options;
    std::uint32_t frames;
    bool keepsPlayedFrames;
};

class QBAudioFilePlayerRingBufferTest : public QBAudioFilePlayerTest,
                                        public ::testing::WithParamInterface<RingBufferCase> {};

// A cache size above zero is what marks a ring that keeps played frames. In blocks of 4096 the
// three lengths are 28, 6 and 12; the shortest one keeps nothing behind the play position, so it
// cannot serve a jump back from memory.
TEST_P(QBAudioFilePlayerRingBufferTest, CreationOptionsChooseTheRingBuffer)
{
    const RingBufferCase c = GetParam();
    PlayerHarness harness(c.options);
    EXPECT_EQ(harness.player->audioBuffer().length(), c.frames);
    EXPECT_EQ(harness.player->audioBuffer().maxCacheSize() > 0, c.keepsPlayedFrames);
}

INSTANTIATE_TEST_SUITE_P(Table, QBAudioFilePlayerRingBufferTest,
                         ::testing::Values(RingBufferCase{{}, 114688, true},
                                           RingBufferCase{{true, false, false}, 24576, false},
                                           RingBufferCase{{false, false, true}, 49152, true}));

TEST_F(QBAudioFilePlayerTest, PendingSkipCountsInThePositionAndIsSkippedAtTheNextCycle)
{
    PlayerHarness harness;
    loadIndexFile(harness);
    harness.player->setPlaying(true);
    harness.render(512);
    harness.player->skipRenderOffsetNumFrames(100);
    // The skip is counted at once, 512 + 100 = 612, although no cycle has run yet. The next cycle
    // then starts at 612 and ends at 1124, so the skip is neither lost nor applied twice.
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 612.0 / 44100.0, 1e-6);
    const Rendered out = harness.render(512);
    EXPECT_EQ(frameOf(out.left[0], out.right[0]), 612);
    EXPECT_EQ(frameOf(out.left[511], out.right[511]), 1123);
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 1124.0 / 44100.0, 1e-6);
}

TEST_F(QBAudioFilePlayerTest, AdjustedDurationEndsPlaybackAndTheLoopRegionThere)
{
    PlayerHarness harness;
    loadIndexFile(harness, 8192);
    const platform::LogCapture log;
    harness.player->setDurationInFrames(4096);
    EXPECT_TRUE(log.contains("adjusted frame duration: 4096"));
    EXPECT_EQ(harness.player->duration(), 4096);
    EXPECT_NEAR(harness.player->loopStartInSeconds(), 0.0, 1e-9);
    EXPECT_NEAR(harness.player->loopEndInSeconds(), 4096.0 / 44100.0, 1e-6);
    harness.player->setPlaying(true);
    const Rendered out = harness.renderCycles(9, 512);
    EXPECT_EQ(frameOf(out.left[4095], out.right[4095]), 4095);
    // The ring already holds the file's frames from 4096 to 8191. They must not be heard, so
    // playback has to stop at the adjusted duration and not where the buffered audio runs out.
    for (std::size_t i = 4096; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], 0.0f) << i;
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return harness.finishedPlayback == 1; }));
}

TEST_F(QBAudioFilePlayerTest, RenderFormatChangeKeepsThePositionAndLoopInSeconds)
{
    PlayerHarness harness;
    loadIndexFile(harness, 44100);
    harness.player->setLoopRegion(0.25f, 0.75f);
    harness.player->setStartFrame(22050);
    ASSERT_TRUE(harness.settleAt(22050));
    platform::StreamFormat format = QBAbstractFilePlayer::defaultRenderFormat();
    format.sampleRate = 48000.0;
    harness.player->setRenderFormat(format);
    // 22050 at 44.1 kHz and 24000 at 48 kHz are both 0.5 seconds. Frame numbers change with the
    // format while the times, including the loop edges, stay the same.
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->audioBuffer().currentFilePositionOfReadOffset() == 24000; }));
    EXPECT_EQ(harness.player->renderFormat().sampleRate, 48000.0);
    EXPECT_NEAR(double(harness.player->duration()), 48000.0, 2.0);
    EXPECT_NEAR(harness.player->loopStartInSeconds(), 0.25, 1e-4);
    EXPECT_NEAR(harness.player->loopEndInSeconds(), 0.75, 1e-4);
    harness.render(16);
    EXPECT_NEAR(harness.player->currentTimeInSeconds(), 0.5, 1e-4);
}

// Loading

TEST_F(QBAudioFilePlayerTest, OnlyTheSecondOfTwoQuickURLsIsPosted)
{
    PlayerHarness harness;
    const platform::URL first = platform::URL::fileURL(files.writeWav("first.wav", indexSignal(4096)));
    const platform::URL second = platform::URL::fileURL(files.writeWav("second.wav", indexSignal(8192)));
    harness.player->setURL(first);
    harness.player->setURL(second);
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return !harness.loadings.empty(); }));
    // The wait above ends with the first notification. These 200 ms give one for the superseded
    // URL time to arrive, which the count of exactly one would then reveal.
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(harness.loadings.size(), 1u);
    EXPECT_EQ(harness.loadings[0].at("URL").asURL(), second);
    EXPECT_TRUE(success(harness.loadings[0]));
    EXPECT_EQ(harness.player->duration(), 8192);
}

TEST_F(QBAudioFilePlayerTest, AnOpenOvertakenByTheSameURLReportsNoFailure)
{
    PlayerHarness harness;
    const platform::URL url = platform::URL::fileURL(files.writeWav("same.wav", indexSignal(4096)));
    ASSERT_TRUE(success(harness.load(url)));
    harness.player->setPlaying(true);
    const std::size_t before = harness.loadings.size();
    harness.player->setURL(url);
    // The unload stops playback: from here the first open runs on its queue.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return !harness.player->playing(); }));
    harness.player->setURL(url);
    // The loaded state is part of the condition because a notification may belong to the first
    // open while the second request has already unloaded the file again.
    ASSERT_TRUE(MainLoopWaiter::runUntil(
        [&] { return harness.loadings.size() > before && harness.player->fileLoaded(); }));
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(200));
    // Depending on which open finishes when, one or two notifications are right. What matters is
    // that none of them reports a failure.
    ASSERT_LE(harness.loadings.size(), before + 2);
    for (std::size_t i = before; i < harness.loadings.size(); ++i) {
        EXPECT_TRUE(success(harness.loadings[i])) << "notification " << i;
        EXPECT_EQ(harness.loadings[i].count("error"), 0u);
    }
    EXPECT_EQ(harness.player->duration(), 4096);
}

TEST_F(QBAudioFilePlayerTest, NoURLPostsFailureWithoutURL)
{
    PlayerHarness harness;
    loadIndexFile(harness, 4096);
    const platform::ValueDictionary info = harness.load(platform::URL());
    EXPECT_FALSE(success(info));
    // The helper also answers false when the entry is missing, so its presence is checked on its
    // own: the failure has to be stated explicitly.
    EXPECT_EQ(info.count("LoadingSuccess"), 1u);
    EXPECT_EQ(info.count("URL"), 0u);
    EXPECT_FALSE(harness.player->fileLoaded());
    EXPECT_EQ(harness.player->duration(), 0);
}

TEST_F(QBAudioFilePlayerTest, ExtensionsMatchCaseSensitively)
{
    const std::string wav = files.writeWav("v.wav", AudioFixtureFiles::toneWithClick(22050, 1000));
    const std::string ogg = files.encode(wav, "v.ogg", "-c:a libvorbis -q:a 4");
    ASSERT_FALSE(ogg.empty());
    const std::string upper = files.folder().pathOf("V.OGG");
    // The two names differ only in case. By default copy_file reports an error when its target
    // exists, so this step needs a file system that tells them apart.
    std::filesystem::copy_file(ogg, upper);
    PlayerHarness harness;
    ASSERT_TRUE(success(harness.load(ogg)));
    EXPECT_TRUE(harness.player->fileReader()->isKindOfClass("OVFileReader"));
    const platform::ValueDictionary info = harness.load(upper);
    // The platform decoder opens Vorbis too, so the capitalised file still loads, through it.
    ASSERT_TRUE(success(info));
    EXPECT_TRUE(harness.player->fileReader()->isKindOfClass("CAFileReader"));
}

TEST_F(QBAudioFilePlayerTest, MoviesOpenWithTheMovieReaderAndOtherNamesWithThePlatformDecoder)
{
    const std::string wav = files.writeWav("m.wav", indexSignal(8192));
    const std::string mov = files.encode(wav, "m.mov", "-c:a pcm_s16le");
    ASSERT_FALSE(mov.empty());
    const std::string upper = files.folder().pathOf("M.MOV");
    std::filesystem::copy_file(mov, upper);
    PlayerHarness harness;
    ASSERT_TRUE(success(harness.load(mov)));
    EXPECT_TRUE(harness.player->fileReader()->isKindOfClass("AVFileReader"));
    EXPECT_EQ(harness.player->duration(), 8192);
    ASSERT_TRUE(harness.fill());
    harness.player->setPlaying(true);
    // The movie holds uncompressed 16-bit audio, so the output can be compared sample for sample
    // as with the WAV files.
    const Rendered out = harness.renderCycles(4, 512);
    for (std::size_t i = 0; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], expectedLeft(std::int64_t(i))) << i;
    ASSERT_TRUE(success(harness.load(upper)));
    EXPECT_TRUE(harness.player->fileReader()->isKindOfClass("CAFileReader"));
}

enum class BadFile { zeroLength, truncated, randomBytes, unsupportedCodec };

class QBAudioFilePlayerBadFileTest : public QBAudioFilePlayerTest, public ::testing::WithParamInterface<BadFile> {};

// Each kind of bad file has to end in the same state: a failure notification with an error, a log
// line, nothing loaded, and silent cycles that are flagged as silence. The player stays usable, so
// asking it to play is allowed and harmless to the output.
TEST_P(QBAudioFilePlayerBadFileTest, LoadsAsAFailureWithItsLogLineAndPlaysSilence)
{
    std::string path;
    switch (GetParam()) {
    case BadFile::zeroLength:
        path = files.writeBytes("empty.wav", {});
        break;
    case BadFile::truncated: {
        const std::string wav = files.writeWav("whole.wav", indexSignal(4096));
        std::ifstream in(wav, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(30);   // cut inside the header
        path = files.writeBytes("cut.wav", bytes);
        break;
    }
    case BadFile::randomBytes: {
        // The fixed seed gives the same bytes in every run, so a failure can be repeated.
        std::mt19937 random(7);
        std::vector<std::uint8_t> bytes(20000);
        for (auto& byte : bytes) byte = std::uint8_t(random());
        path = files.writeBytes("noise.mp3", bytes);
        break;
    }
    case BadFile::unsupportedCodec: {
        // A RIFF/WAVE file whose format tag names no codec.
        std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F', 36 + 64, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           16, 0, 0, 0, 0x99, 0x99, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
                                           4, 0, 16, 0, 'd', 'a', 't', 'a', 64, 0, 0, 0};
        bytes.resize(bytes.size() + 64, 0x55);
        path = files.writeBytes("codec.wav", bytes);
        break;
    }
    }
    // Capturing starts before the player exists, so the line written while opening the file cannot
    // be missed.
    const platform::LogCapture log;
    PlayerHarness harness;
    const platform::ValueDictionary info = harness.load(path);
    EXPECT_FALSE(success(info));
    EXPECT_EQ(info.count("error"), 1u);
    EXPECT_TRUE(log.contains("Error opening file '")) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_FALSE(harness.player->fileLoaded());
    harness.player->setPlaying(true);
    const Rendered out = harness.renderCycles(4, 512);
    // The render buffers were preset to 9.0, so a peak of zero shows that the player cleared them
    // even without a file.
    EXPECT_EQ(qbtest::SignalProbe::peak(out.left), 0.0);
    EXPECT_EQ(qbtest::SignalProbe::peak(out.right), 0.0);
    EXPECT_NE(out.flags & platform::RenderFlags::outputIsSilence, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, QBAudioFilePlayerBadFileTest,
                         ::testing::Values(BadFile::zeroLength, BadFile::truncated, BadFile::randomBytes,
                                           BadFile::unsupportedCodec));

TEST_F(QBAudioFilePlayerTest, RequestsWhileNothingIsLoadedAreIgnored)
{
    PlayerHarness harness;
    // No reader exists yet to give these requests a length or a rate to refer to. They leave no
    // trace: the loop stays off and the times stay zero.
    harness.player->setStartFrame(100);
    harness.player->setLooping(true);
    harness.player->setLoopRegion(0.1f, 0.2f);
    harness.player->setCurrentTimeOffsetFrames(10);
    EXPECT_FALSE(harness.player->looping());
    EXPECT_EQ(harness.player->currentTimeInSeconds(), 0.0f);
    EXPECT_EQ(harness.player->loopEndInSeconds(), 0.0f);
    const Rendered out = harness.render(256);
    EXPECT_NE(out.flags & platform::RenderFlags::outputIsSilence, 0u);
    EXPECT_EQ(out.left[0], 0.0f);
}

// A feeder client that holds the feeder thread inside its step until it is let go.
class BlockingClient final : public QBThreadClient {
public:
    // Only sets the flag. The feeder is caught the next time it steps this client, so it has to be
    // woken and then waited for.
    void block()
    {
        const std::lock_guard guard(_lock);
        _blocked = true;
    }
    void release()
    {
        {
            const std::lock_guard guard(_lock);
            _blocked = false;
        }
        _changed.notify_all();
    }
    // Waits (bounded) until the feeder sits in this client's step.
    bool waitUntilHolding()
    {
        std::unique_lock guard(_lock);
        return _changed.wait_for(guard, std::chrono::seconds(10), [this] { return _holding; });
    }
    void threadWillStart() override {}
    void handlePrepareNextAudioBuffer() override
    {
        std::unique_lock guard(_lock);
        // Publishes under the lock whether this step is going to be held. The wait that follows
        // releases the lock, which lets the waiting test see the flag; when nothing is blocked the
        // wait returns at once. Its limit of 30 seconds keeps a failed test from hanging the
        // feeder for good.
        _holding = _blocked;
        _changed.notify_all();
        _changed.wait_for(guard, std::chrono::seconds(30), [this] { return !_blocked; });
        _holding = false;
    }
    // Agreeing to sleep keeps this client from holding the feeder awake when it is not blocking.
    bool wantsToSleep() override { return true; }
    void threadWillGoToSleep() override {}
    void threadWillExit() override {}

private:
    std::mutex _lock;
    std::condition_variable _changed;
    bool _blocked = false;
    bool _holding = false;
};

// A feeder thread that the test can hold back, so that a player's ring buffer runs dry.
class HeldFeeder {
public:
    // The client joins before any player does, since the harness is built later with this manager.
    // Holding its step then keeps the feeder from reaching the player's.
    HeldFeeder() { manager->addClient(_blocker); }
    ~HeldFeeder()
    {
        // The feeder may still be waiting inside this client, so it is let go before the client is
        // removed. The removal happens here because the client is destroyed before the manager,
        // which is declared ahead of it.
        _blocker.release();
        manager->removeClient(_blocker);
    }
    // Holds the feeder inside its first client's step: the players it feeds are late from here on.
    bool hold()
    {
        _blocker.block();
        // The order matters: the flag is set, the feeder is woken so that it enters a step, and
        // only a feeder seen inside that step counts as held.
        return manager->wakeupReadThreadAndBlock(true) && _blocker.waitUntilHolding();
    }
    void release() { _blocker.release(); }

    const platform::Ref<QBAudioThreadManager> manager = platform::make<QBAudioThreadManager>();

private:
    BlockingClient _blocker;
};

TEST_F(QBAudioFilePlayerTest, DryRingBufferOwesTheFramesAndSkipsThemWithAFadeIn)
{
    // Declared before the harness, so the player sharing this manager is destroyed first.
    HeldFeeder feeder;
    PlayerHarness harness({}, QBClientSampleFormat::float32, feeder.manager);
    loadIndexFile(harness, 200000);
    harness.player->setPlaying(true);
    ASSERT_TRUE(feeder.hold());
    // The feeder is already held, so this number cannot grow any more and the dry point can be
    // worked out from it.
    const std::uint32_t buffered = harness.player->audioBuffer().numFramesAvailableToRead(false);
    ASSERT_GT(buffered, 60000u);
    // Play everything buffered plus three cycles of 512 frames that find the ring buffer dry.
    const std::uint32_t cycles = buffered / 512;
    const Rendered played = harness.renderCycles(int(cycles), 512);
    // Splits the buffered frames into full cycles and a remainder. With 110592 frames these are
    // 216 cycles and nothing left over, and the next cycle is then dry from its first sample.
    const std::uint32_t rest = buffered - cycles * 512;
    const Rendered partial = harness.render(512);   // the last buffered frames, then silence
    EXPECT_EQ(frameOf(played.left.back(), played.right.back()), std::int64_t(cycles) * 512 - 1);
    if (rest > 0) {
        EXPECT_EQ(frameOf(partial.left[0], partial.right[0]), std::int64_t(cycles) * 512);
    }
    const std::int64_t dryAt = buffered;
    const Rendered dry = harness.renderCycles(3, 512);
    EXPECT_EQ(qbtest::SignalProbe::peak(dry.left), 0.0);
    EXPECT_NE(dry.flags & platform::RenderFlags::outputIsSilence, 0u);
    // The feeder catches up: the owed time is skipped and the next buffer fades in.
    feeder.release();
    ASSERT_TRUE(harness.waitForFeeder(
        [&] { return harness.player->audioBuffer().numFramesAvailableToRead(false) >= 8192; }));
    const Rendered resumed = harness.render(512);
    EXPECT_EQ(resumed.left[0], 0.0f);   // the fade-in starts at zero
    // A partial read owes nothing (it delivered frames); each dry cycle owes 512.
    const std::int64_t owed = rest > 0 ? 3 * 512 : 4 * 512;
    EXPECT_EQ(frameOf(resumed.left[300], resumed.right[300]), dryAt + owed + 300);
}

TEST_F(QBAudioFilePlayerTest, EachDrySpellIsToldToTheMainThreadOnce)
{
    HeldFeeder feeder;
    PlayerHarness harness({}, QBClientSampleFormat::float32, feeder.manager);
    loadIndexFile(harness, 400000);
    harness.player->setPlaying(true);
    const auto playUntilDry = [&] {
        ASSERT_TRUE(feeder.hold());
        const std::uint32_t buffered = harness.player->audioBuffer().numFramesAvailableToRead(false);
        // The division drops a partial cycle, so the four extra cycles give at least three that
        // are entirely dry. These still count as one spell.
        harness.renderCycles(int(buffered / 512) + 4, 512);   // what is buffered, then dry cycles
    };
    playUntilDry();
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return harness.player->underrunCount() >= 1; }));
    // The feeder catches up and playback delivers again; the next dry spell is a new one.
    feeder.release();
    ASSERT_TRUE(harness.waitForFeeder(
        [&] { return harness.player->audioBuffer().numFramesAvailableToRead(false) >= 8192; }));
    // One delivering cycle ends the first spell. Without it the second hold would only prolong the
    // same spell and the count would stay at one.
    harness.render(512);
    playUntilDry();
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return harness.player->underrunCount() >= 2; }));
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(harness.player->underrunCount(), 2u);
    EXPECT_EQ(harness.player->droppedEventCount(), 0u);
    EXPECT_EQ(harness.finishedPlayback, 0);
    feeder.release();   // before the player goes: its end waits for the feeder's round
}

TEST_F(QBAudioFilePlayerTest, AFileEndThatAJumpOvertookIsNotReported)
{
    PlayerHarness harness;
    loadIndexFile(harness, 4096);
    harness.player->setPlaying(true);
    harness.renderCycles(9, 512);          // the end arrives in the ninth cycle
    // The end has been reported but the main loop has not run since, so the report is still on its
    // way when the jump is requested. The position is no longer at the end, and the notice has to
    // be dropped.
    harness.player->setStartFrame(1000);   // before the main loop hears of it
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(harness.finishedPlayback, 0);
    harness.render(512);   // takes the jump over
    ASSERT_TRUE(harness.settleAt(1000, 1024));
    const Rendered out = harness.render(512);
    EXPECT_EQ(frameOf(out.left[300], out.right[300]), 1300);   // playback goes on from there
}

TEST_F(QBAudioFilePlayerTest, TheRenderThreadTellsOfTheFileEndWithoutAllocating)
{
    PlayerHarness harness;
    loadIndexFile(harness, 16384);
    auto device = std::make_unique<platform::NullAudioDevice>(platform::NullDevicePacing::offline);
    platform::NullAudioDevice& nullDevice = *device;
    MixerIntoDevice chain;
    ASSERT_NO_FATAL_FAILURE(chain.build(std::move(device)));
    ASSERT_TRUE(chain.graph.setInputCallback(chain.mixer, 0, harness.player->renderCallback()).ok());
    ASSERT_TRUE(chain.graph.initialize().ok());
    ASSERT_TRUE(chain.graph.start().ok());
    harness.player->setPlaying(true);
    // Work done only in the first cycles happens here, before the counter is created, so the count
    // covers steady playback and the file end alone.
    ASSERT_TRUE(nullDevice.renderOffline(2048).ok());   // warm-up

    const qbtest::AllocationCounter allocations;
    // 2048 + 16384 = 18432 frames are 2048 more than the file has, so the end falls inside the
    // counted stretch. The main loop handles the report afterwards.
    ASSERT_TRUE(nullDevice.renderOffline(16384).ok());   // runs off the end
    EXPECT_EQ(allocations.count(), 0u);
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return harness.finishedPlayback == 1; }));
    EXPECT_TRUE(harness.playbackNoticesWellFormed);
    ASSERT_TRUE(chain.graph.stop().ok());
}

namespace {
// A chain unit that doubles what it pulls.
class DoublingUnit final : public DJAbstractProcessingUnit {
public:
    DoublingUnit() : DJAbstractProcessingUnit(platform::StreamFormat::render(2), 4096) {}
    std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t* actionFlags,
                               const platform::RenderTime& timeStamp, std::uint32_t* renderProcessFlags) noexcept override
    {
        // The base class pulls the audio from the previous stage into the buffer; only then is
        // there something to double.
        const std::int32_t status =
            DJAbstractProcessingUnit::processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            for (std::uint32_t i = 0; i < numFrames; ++i) buffer.channel(c)[i] *= 2.0f;
        return status;
    }
    void setRenderFormat(const platform::StreamFormat&) override {}
};
}  // namespace

TEST_F(QBAudioFilePlayerTest, RenderCallbackPullsTheChainWhichPullsThePlayer)
{
    PlayerHarness harness;
    ASSERT_TRUE(success(harness.load(files.writeWav("quarter.wav", constantSignal(8192, 0.125f, 0.25f)))));
    ASSERT_TRUE(harness.fill());
    // Two doubling units give a factor of four, so a unit that is skipped or run twice changes the
    // result: 0.125 becomes about 0.5. An empty list later makes the callback pull the player
    // directly again.
    harness.player->setProcessingChain({platform::make<DoublingUnit>(), platform::make<DoublingUnit>()});
    harness.player->setPlaying(true);
    const Rendered chained = harness.render(256);
    EXPECT_FLOAT_EQ(chained.left[10], AudioFixtureFiles::quantized(0.125f) * 4.0f);
    EXPECT_FLOAT_EQ(chained.right[10], AudioFixtureFiles::quantized(0.25f) * 4.0f);
    harness.player->setProcessingChain({});
    const Rendered plain = harness.render(256);
    EXPECT_FLOAT_EQ(plain.left[10], AudioFixtureFiles::quantized(0.125f));
}

TEST_F(QBAudioFilePlayerTest, SpectrumTapShowsTheToneOnlyWhileSwitchedOn)
{
    PlayerHarness harness;
    const std::vector<float> tone = qbtest::SignalProbe::sine(1000.0, 44100, 0.5f);
    ASSERT_TRUE(success(harness.load(files.writeWav("tone.wav", {tone, tone}))));
    ASSERT_TRUE(harness.fill());
    std::vector<float> bins(1023, -5.0f);
    // Before any analysis the call answers false, so callers have to check the result before they
    // use the array.
    EXPECT_FALSE(harness.player->fillArrayWithCurrentAudioFFT(bins.data(), 1023, false, false));
    harness.player->setPlaying(true);
    harness.renderCycles(8, 512);   // the tap is off: nothing analysed
    harness.player->setRealTimeFFTEnabled(true);
    EXPECT_FALSE(harness.player->fillArrayWithCurrentAudioFFT(bins.data(), 1023, false, false));
    // Eight cycles of 512 are 4096 frames, two windows of 2048. The cycles played earlier, with
    // the tap off, must not have counted towards a window.
    harness.renderCycles(8, 512);   // two full windows
    ASSERT_TRUE(harness.player->fillArrayWithCurrentAudioFFT(bins.data(), 1023, false, false));
    const auto peak = std::size_t(std::max_element(bins.begin(), bins.end()) - bins.begin());
    // One bin spans 44100 / 2048, about 21.5 Hz, which puts 1 kHz near index 46.4. The tolerance
    // of 1.5 allows for the rounding to a whole index and for a shift by one.
    EXPECT_NEAR(double(peak), 1000.0 / (44100.0 / 2048.0), 1.5);   // magnitude index of 1 kHz
    harness.player->setRealTimeFFTEnabled(false);
    // Switching the tap off also withdraws the result already computed; the last spectrum is not
    // served any longer.
    EXPECT_FALSE(harness.player->fillArrayWithCurrentAudioFFT(bins.data(), 1023, false, false));
}

// Real time

TEST_F(QBAudioFilePlayerTest, RenderThreadAllocatesNothingAndNeverWaitsForALockWhileTwoPlayersPlayLoopAndJump)
{
    using namespace platform;
    PlayerHarness first, second;
    loadIndexFile(first, 60000);
    loadIndexFile(second, 60000);
    auto device = std::make_unique<NullAudioDevice>(NullDevicePacing::offline);
    NullAudioDevice& nullDevice = *device;
    MixerIntoDevice chain;
    ASSERT_NO_FATAL_FAILURE(chain.build(std::move(device), 2));
    platform::AudioGraph& graph = chain.graph;
    const platform::AudioNodeId mixer = chain.mixer;
    ASSERT_TRUE(graph.setInputCallback(mixer, 0, first.player->renderCallback()).ok());
    ASSERT_TRUE(graph.setInputCallback(mixer, 1, second.player->renderCallback()).ok());
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.start().ok());
    first.player->setRealTimeFFTEnabled(true);
    first.player->setLoopRegion(0.1f, 0.3f);   // buffered loop
    first.player->setLooping(true);
    first.player->setPlaying(true);
    second.player->setPlaying(true);
    ASSERT_TRUE(nullDevice.renderOffline(8192).ok());   // warm-up

    {
        // The counter sees a waiting lock the player's library takes on an audio thread.
        const qbtest::BlockingLockCounter probe;
        // A check of the probe itself: the blocking wake-up takes a waiting lock, and under this
        // scope it has to be counted. Only then does a count of zero further down mean anything.
        const rt::AudioThreadScope audioThread;
        first.player->wakeupReadThreadAndBlock(true);
        ASSERT_GE(probe.count(), 1u);
    }

    const qbtest::AllocationCounter allocations;
    const qbtest::BlockingLockCounter locks;
    // Playback is mixed with requests to the second player: jumps to 0, 5000, 10000 and 15000, and
    // reverse from pass 10 on. The first one, looping with its spectrum tap on, gets one offset in
    // pass 12. The short render after the requests is the cycle that takes them over.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(nullDevice.renderOffline(2048).ok());
        if (i % 5 == 0) second.player->setStartFrame(1000 * i);
        if (i == 10) second.player->setReverse(true);
        if (i == 12) first.player->setCurrentTimeOffsetFrames(500);
        ASSERT_TRUE(nullDevice.renderOffline(512).ok());   // the requests reach the feeder
        // Keeps the feeder in step, because offline rendering runs faster than real time. In
        // reverse, having read down to frame 0 is enough, as no 4096 frames may exist before the
        // position. The wake-ups here take waiting locks, but outside an audio thread scope, so
        // they are not counted.
        second.waitForFeeder([&] {
            const QBAudioBuffer& ring = second.player->audioBuffer();
            return ring.numFramesAvailableToRead(i >= 10) >= 4096 || ring.nextFileReadPosition(i >= 10) <= 0;
        });
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(locks.count(), 0u);
    ASSERT_TRUE(graph.stop().ok());
}

namespace {
// Counts what a library analysis tells its delegate, and whether it came on the main thread.
class CountingLibraryDelegate final : public QBProcessingLibraryControllerDelegate {
public:
    int progress = 0;
    int finished = 0;
    bool onMain = true;
    void didUpdateProcessingProgress(const platform::ValueDictionary&) override { note(progress); }
    void didFinishProcessing(const platform::ValueDictionary&) override { note(finished); }

private:
    void note(int& count)
    {
        ++count;
        // Once a call arrives on another thread this stays false, whatever follows.
        onMain = onMain && platform::DispatchQueue::main().isCurrent();
    }
};
}  // namespace

TEST_F(QBAudioFilePlayerTest, RenderThreadAllocatesNothingAndNeverWaitsForALockWhileALibraryIsAnalysed)
{
    using namespace platform;
    // Moves the application's root folder into the fixture's folder while the library is analysed.
    // The override is process-wide state, so it is cleared again at the end of the test.
    ApplicationContainer::setRootOverride(files.folder().pathOf("home"));
    PlayerHarness harness;
    loadIndexFile(harness, 60000);
    auto device = std::make_unique<NullAudioDevice>(NullDevicePacing::offline);
    NullAudioDevice& nullDevice = *device;
    MixerIntoDevice chain;
    ASSERT_NO_FATAL_FAILURE(chain.build(std::move(device)));
    ASSERT_TRUE(chain.graph.setInputCallback(chain.mixer, 0, harness.player->renderCallback()).ok());
    ASSERT_TRUE(chain.graph.initialize().ok());
    ASSERT_TRUE(chain.graph.start().ok());
    harness.player->setLoopRegion(0.1f, 0.3f);
    harness.player->setLooping(true);
    harness.player->setPlaying(true);
    ASSERT_TRUE(nullDevice.renderOffline(8192).ok());   // warm-up

    ValueArray tracks;
    for (int index = 0; index < 8; ++index) {
        const qbtest::PlanarAudio audio = qbtest::drumAudio(100.0 + 5.0 * index, 3.0);
        // Eight tracks of three seconds with tempos from 100 to 135 keep the analysis busy for a
        // while, so that rendering really runs beside it.
        auto track = make<qbtest::DeckTestTrack>();
        track->setObjectForKey(Value("Library " + std::to_string(index)), QBTrack::kNameKey);
        track->setObjectForKey(Value(3.0), QBTrack::kDurationKey);
        track->setURL(URL::fileURL(files.writeWav("library" + std::to_string(index) + ".wav", {audio.left, audio.right}, 22050)));
        tracks.emplace_back(track);
    }
    CountingLibraryDelegate delegate;
    const auto library = make<QBProcessingLibraryController>();
    library->setDelegate(&delegate);
    library->setTracks(tracks);
    library->start();
    {
        const qbtest::AllocationCounter allocations;
        const qbtest::BlockingLockCounter locks;
        // The deadline keeps a stuck analysis from blocking the test for ever. The check after the
        // loop tells whether the work was done or the time ran out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (library->isProcessing() && std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(nullDevice.renderOffline(512).ok());
            // The delegate's calls arrive through the main loop, so it has to run between the
            // render cycles for the analysis to report and finish.
            MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(1));
        }
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_EQ(locks.count(), 0u);
    }
    EXPECT_FALSE(library->isProcessing());
    // One finish per track, and each of them delivered on the main thread.
    EXPECT_EQ(delegate.finished, 8);
    EXPECT_GT(delegate.progress, 0);
    EXPECT_TRUE(delegate.onMain);
    library->setDelegate(nullptr);
    ASSERT_TRUE(chain.graph.stop().ok());
    ApplicationContainer::setRootOverride({});
}

}  // namespace
