/*
 * Tests the resampler as it sits in a deck: a file player feeds it, the harness renders cycle
 * after cycle and records the output, and the tests compare sound and position with the speed they
 * set. The first half covers plain resampling: least speed, reversal, fades, split pulls and how
 * often a rate source is asked. The second half turns on key lock, where a worker thread reads the
 * player and stretches ahead into a ring that the render cycles empty. Those tests must therefore
 * give the worker time between cycles, which renderPaced does.
 */
#include "Classes/audio/DJTResampler.h"

#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Classes/audio/QBTimePitchDirect.h"
#include "DeckChainHarness.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SignalProbe.h"

#include "Platform/Foundation/Weak.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using qbtest::AudioFixtureFiles;
using qbtest::DeckChainHarness;
using qbtest::SignalProbe;

constexpr std::uint32_t kLookahead = VarispeedResampler::kLookaheadFrames;

// A rate source whose rate and scratch state the test sets; it counts the questions.
class FakeRateSource final : public platform::Object, public QBRateDelegate {
public:
    // With no fixedRate the resampler's own rate goes back unchanged, so the source can watch
    // without steering. The time and length of the last question are kept for the tests to
    // compare.
    float rateForRenderCycleAtCurrentTimeBufferSize(float rate, float time, std::uint32_t frames) noexcept override
    {
        ++calls;
        lastTime = time;
        lastFrames = frames;
        return fixedRate ? *fixedRate : rate;
    }
    bool isScratching() const noexcept override { return scratching; }
    bool scratchAnimationMode() const noexcept override { return false; }
    float masterSpeed() const noexcept override { return 1.0f; }
    float currentAbsoluteAudioTime() const noexcept override { return lastTime; }
    bool preservesPitch() const noexcept override { return false; }

    std::optional<float> fixedRate;
    bool scratching = false;
    int calls = 0;
    float lastTime = 0.0f;
    std::uint32_t lastFrames = 0;
};

// Holds the deck for one test. The resampler is a member, so it outlives the rate sources that
// tests create locally, and those tests detach their source before it goes.
class DJTResamplerTest : public ::testing::Test {
protected:
    // A deck chain of one resampler over a file of `seconds` of `channel` on both sides.
    void loadChain(const std::vector<float>& channel)
    {
        resampler = platform::make<DJTResampler>(platform::StreamFormat::render(2), 4096);
        resampler->setFilePlayer(harness.player.get());
        harness.setChain({resampler});
        // A failed assertion here leaves this helper, not the test that called it.
        ASSERT_TRUE(harness.load(files.writeWav("chain.wav", {channel, channel})));
    }
    // At 44.1 kHz the default tone has exactly 100 frames a period.
    void loadSine(double frequency = 441.0, std::size_t frames = 3 * 44100)
    {
        loadChain(SignalProbe::sine(frequency, frames, 0.5f));
    }

    AudioFixtureFiles files;
    DeckChainHarness harness;
    platform::Ref<DJTResampler> resampler;
};

struct RateCase {
    float rate;
    std::uint32_t frames;
    float played;   // the signed speed the resampler plays at
};

class DJTResamplerRateTest : public DJTResamplerTest, public ::testing::WithParamInterface<RateCase> {};

// Starts each case from a standstill in the middle of the file, so that the reverse case has
// material behind it, and compares the distance covered in eight cycles with the speed that should
// have been played.
TEST_P(DJTResamplerRateTest, PlaysAtTheRateWithTheLeastSpeedOfTheCycle)
{
    const RateCase c = GetParam();
    loadSine();
    harness.player->setStartFrame(44100);
    resampler->setSpeed(0.0f);
    harness.render(c.frames);   // stopped: the player takes the jump over
    // Waits until plenty is buffered: eight cycles of 512 frames at speed 1 use about 4096 frames,
    // and a late feeder would otherwise spoil the distance.
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->audioBuffer().numFramesAvailableToRead(true) > 8192; }));
    harness.player->setPlaying(true);
    const double start = harness.position();
    resampler->setSpeed(c.rate);
    const int cycles = 8;
    harness.renderCycles(cycles, c.frames);
    EXPECT_FLOAT_EQ(resampler->currentRate(), c.played);
    const double moved = harness.position() - start;
    if (c.played == 0.0f) {
        EXPECT_EQ(moved, 0.0);
        EXPECT_EQ(SignalProbe::peak(std::vector<float>(harness.left.end() - c.frames, harness.left.end())), 0.0);
    } else {
        // Up to the last output frame's place, and the lookahead: a start from standstill
        // takes it afresh from the file, not the silence the stopped cycle left.
        const double expected = (cycles * c.frames - 1) * c.played + std::copysign(1.0 + kLookahead, c.played);
        EXPECT_NEAR(moved, expected, 1.0);
        EXPECT_NEAR(resampler->outputSampleRate(), 44100.0f / std::fabs(c.played), 0.5f);
    }
}

// A rate of 0.004 counts as standing still. 0.006 is played as it is over 512 frames, but over 128
// it is raised to 0.015625, which makes two input frames a cycle.
INSTANTIATE_TEST_SUITE_P(Table, DJTResamplerRateTest,
                         ::testing::Values(RateCase{0.004f, 512, 0.0f}, RateCase{0.006f, 512, 0.006f},
                                           RateCase{0.006f, 128, 0.015625f}, RateCase{-1.0f, 512, -1.0f},
                                           RateCase{1.0f, 512, 1.0f}, RateCase{1.03f, 256, 1.03f}));

TEST_F(DJTResamplerTest, AReverseRateTurnsThePlayerRoundInTheSameCycle)
{
    loadSine();
    harness.player->setPlaying(true);
    // Forty cycles bring the player some 20,000 frames into the file, which leaves room to run
    // backwards.
    harness.renderCycles(40, 512);
    const double before = harness.position();
    resampler->setSpeed(-1.0f);
    harness.render(512);
    EXPECT_LT(harness.position(), before);
    EXPECT_TRUE(harness.player->playing());   // the model's request stands; the rate steers the direction
}

// The file holds a constant 0.5, so each output sample shows the gain directly.
TEST_F(DJTResamplerTest, StoppingPlaysOneFadedCycleAtTheLastSpeedAndStartingFadesIn)
{
    loadChain(std::vector<float>(2 * 44100, 0.5f));
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);
    // Empties the recording, so that index 0 is the first frame of the stopping cycle.
    harness.clear();
    resampler->setSpeed(0.0f);
    const double before = harness.position();
    harness.render(512);
    EXPECT_GT(harness.position(), before);          // still played, at the last speed
    EXPECT_NEAR(harness.left[0], 0.5f, 1e-3f);
    // Frame 383 is still at full level, so the fade lies within the last 128 frames of the cycle.
    EXPECT_NEAR(harness.left[511 - 128], 0.5f, 1e-3f);
    EXPECT_NEAR(harness.left[511], 0.0f, 1e-6f);     // faded out
    harness.clear();
    harness.render(512);
    EXPECT_EQ(SignalProbe::peak(harness.left), 0.0);
    EXPECT_FLOAT_EQ(resampler->currentRate(), 0.0f);

    harness.clear();
    resampler->setSpeed(1.0f);
    harness.renderCycles(2, 512);
    EXPECT_NEAR(harness.left[0], 0.0f, 1e-6f);        // fades in
    // Below half the level after 32 frames, so the gain climbs in steps small enough not to click;
    // by frame 700, in the second cycle, it is full.
    EXPECT_LT(harness.left[32], 0.25f);
    EXPECT_NEAR(harness.left[700], 0.5f, 1e-3f);
}

TEST_F(DJTResamplerTest, APullBeyondThePullBufferIsSplitNotSilenced)
{
    loadSine(20.0, 6 * 44100);
    harness.player->setPlaying(true);
    resampler->setSpeed(20.0f);   // 512 frames need more than 10,000 input frames
    harness.renderCycles(3, 512);
    const double moved = harness.position();
    // 1535 steps of 20 frames are 30,700, plus one and the lookahead. The position starts at 0, so
    // it is the distance itself.
    EXPECT_NEAR(moved, (3 * 512 - 1) * 20.0 + 1 + kLookahead, 1.0);
    // The last cycle is a 400 Hz tone all through.
    const std::vector<float> last(harness.left.end() - 512, harness.left.end());
    // The 20 Hz tone played at 20 times its speed is 400 Hz, and 256 frames hold more than two of
    // its periods. Each half must therefore reach nearly the full 0.5; a second pull left silent
    // would show in the second half.
    const std::vector<float> firstHalf(last.begin(), last.begin() + 256);
    const std::vector<float> secondHalf(last.begin() + 256, last.end());
    EXPECT_GT(SignalProbe::peak(firstHalf), 0.4);
    EXPECT_GT(SignalProbe::peak(secondHalf), 0.4);
}

struct SliceCase {
    bool scratching;
    std::uint32_t frames;
    int questions;
};

class DJTResamplerSliceTest : public DJTResamplerTest, public ::testing::WithParamInterface<SliceCase> {};

// The source is asked once per slice. While scratching, 512 frames are cut into four slices of
// 128; 500 is no multiple of 128 and stays whole, as does any length when not scratching.
TEST_P(DJTResamplerSliceTest, WhileScratchingTheRateIsAskedEvery128Frames)
{
    const SliceCase c = GetParam();
    loadSine();
    auto source = platform::make<FakeRateSource>();
    resampler->setRateDelegate(source);
    source->scratching = c.scratching;
    harness.player->setPlaying(true);
    harness.render(c.frames);
    EXPECT_EQ(source->calls, c.questions);
    EXPECT_EQ(source->lastFrames, c.questions > 1 ? 128u : c.frames);
    resampler->setRateDelegate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DJTResamplerSliceTest,
                         ::testing::Values(SliceCase{true, 512, 4}, SliceCase{false, 512, 1}, SliceCase{true, 500, 1},
                                           SliceCase{true, 128, 1}));

TEST_F(DJTResamplerTest, TheRateSourceGetsTheDecksRateAndThePositionAtTheCycleStart)
{
    loadSine();
    auto source = platform::make<FakeRateSource>();
    resampler->setRateDelegate(source);
    EXPECT_EQ(resampler->rateDelegate(), source);
    source->fixedRate = 0.5f;
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);
    // Read before the render: the source must be told where the cycle starts, not where it ends,
    // and the resampler keeps reporting that same time afterwards.
    const float positionBefore = harness.player->currentTimeInSeconds();
    harness.render(512);
    EXPECT_FLOAT_EQ(source->lastTime, positionBefore);
    EXPECT_FLOAT_EQ(resampler->currentTimeInSeconds(), positionBefore);
    EXPECT_FLOAT_EQ(resampler->currentRate(), 0.5f);
    resampler->setRateDelegate(nullptr);
}

TEST_F(DJTResamplerTest, RenderingAtChangingRatesAllocatesNothing)
{
    loadSine();
    harness.player->setPlaying(true);
    // These cycles run before counting begins, so that whatever is set up at the start of play is
    // not counted.
    harness.renderCycles(4, 512);
    std::vector<float> left(512);
    std::vector<float> right(512);
    platform::AudioBuffers io;
    io.setCount(2);
    io[0] = {1, 512 * sizeof(float), left.data()};
    io[1] = {1, 512 * sizeof(float), right.data()};
    // Marks this thread as the audio thread for the rest of the test, which covers the calls
    // below.
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter allocations;
    // Goes through faster, reverse, stop, restart and very slow, so the fades and the change of
    // direction are counted too.
    for (float rate : {1.0f, 1.5f, -1.0f, 0.0f, 3.0f, 0.01f}) {
        resampler->setSpeed(rate);
        std::uint32_t flags = 0;
        resampler->processBuffer(io, 512, &flags, {}, nullptr);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

// Key lock ---------------------------------------------------------------------------------------

constexpr double kClickSpacingSeconds = 0.25;

// A click every quarter second: one full-scale sample, silence between.
std::vector<float> clickTrain(std::size_t frames)
{
    std::vector<float> clicks(frames, 0.0f);
    const auto spacing = std::size_t(kClickSpacingSeconds * 44100);
    // The first click is at frame 11025, not 0, so the start of the file is silent.
    for (std::size_t at = spacing; at < frames; at += spacing) clicks[at] = 1.0f;
    return clicks;
}

// Where the clicks sound: the loudest sample of each stretch above half scale.
std::vector<std::size_t> clickPlaces(const std::vector<float>& samples, std::size_t from)
{
    std::vector<std::size_t> places;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) < 0.3f) continue;
        // The first loud sample opens a 2205-frame stretch that counts as one click, however the
        // stretcher has smeared it. Even at rate 1.6, clicks are about 6890 frames apart, so two
        // do not fall into one stretch.
        std::size_t loudest = i;
        const std::size_t end = std::min(samples.size(), i + 2205);   // 50 ms
        for (std::size_t j = i; j < end; ++j)
            if (std::fabs(samples[j]) > std::fabs(samples[loudest])) loudest = j;
        places.push_back(loudest);
        i = end;
    }
    return places;
}

// Adds the key-lock unit and a list of positions, one per rendered cycle. Entry k belongs to cycle
// k of the harness's recording, so the two must be cleared together.
class DJTResamplerKeyLockTest : public DJTResamplerTest {
protected:
    // Follows the pointer unchecked, so the tests use it after setPreservesPitch(true), when the
    // unit exists.
    QBTimePitchDirect& unit() { return *resampler->timePitchUnit(); }

    // Renders `cycles` cycles as a sound card would, giving the key-lock worker the time real
    // time would (to keep ahead, or to let go of the player); notes the position at each
    // cycle's start. `inRealTime`: also no cycle before its time, for what the worker and the
    // feeder do in the meantime, such as following a jump.
    void renderPaced(int cycles, std::uint32_t frames, bool inRealTime = false)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < cycles; ++i) {
            // Cycle i is due i * frames / 44100 seconds after the start: with 512 frames, about
            // 11.6 ms apart.
            if (inRealTime) std::this_thread::sleep_until(start + std::chrono::duration<double>(i * frames / 44100.0));
            // Read once before the cycle, so that the wait and its condition go by the same state.
            const DJTResampler::Status status = resampler->resamplerStatus();
            if (status == DJTResampler::timeStretching || status == DJTResampler::switchingBack) {
                // Ahead while it plays; let go of the player once asked to stop.
                const auto ready = [&] {
                    return status == DJTResampler::timeStretching ? unit().framesReadyToPlay() >= frames
                                                                   : !unit().isThreadWorking();
                };
                // A worker that does not get there in two seconds does not hang the test: the
                // cycle is rendered anyway, and the test's own checks show the result.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (!ready() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            harness.render(frames);
            // Although read after the render, this is the time at which the cycle began; the rate
            // source test checks that for plain resampling.
            positions.push_back(resampler->currentTimeInSeconds());
        }
    }
    // Starts the deck key-locked at `rate` and renders until the key lock plays.
    void startKeyLocked(float rate, std::uint32_t frames)
    {
        // Key lock and speed are set before play starts. The switch to the stretcher takes a
        // fading cycle, so four cycles leave it done, and the recordings are then emptied so that
        // measuring starts in the steady state.
        resampler->setPreservesPitch(true);
        resampler->setSpeed(rate);
        harness.player->setPlaying(true);
        renderPaced(4, frames);
        ASSERT_EQ(resampler->resamplerStatus(), DJTResampler::timeStretching);
        harness.clear();
        positions.clear();
    }
    // Every click heard must have been reported as the position then playing, within 10 ms.
    void expectClicksWhereThePositionSaysTheyAre(float rate, std::uint32_t frames)
    {
        // Needs one rate and one cycle length throughout the recording, since both go into the sum
        // below.
        const std::vector<std::size_t> places = clickPlaces(harness.left, 0);
        ASSERT_GE(places.size(), 3u);
        for (const std::size_t place : places) {
            // At 512 frames a cycle, a click at output frame 5000 is in cycle 9, 392 frames in. At
            // rate 1.2 that adds 392 * 1.2 / 44100, about 10.7 ms, to the position the cycle began
            // at. The result is held against the nearest quarter second.
            const std::size_t cycle = place / frames;
            const double reported = positions[cycle] + double(place % frames) * rate / 44100.0;
            const double click = std::round(reported / kClickSpacingSeconds) * kClickSpacingSeconds;
            EXPECT_NEAR(reported, click, 0.010) << "click heard at output frame " << place;
        }
    }

    std::vector<float> positions;
};

// At speed 1 there is nothing to correct, so the unit stands by and the resampler goes on. The
// first change of speed reports timeStretching at once, but that cycle is still resampled and
// faded out, so that the stretcher can take over from silence.
TEST_F(DJTResamplerKeyLockTest, AtNormalSpeedKeyLockStillResamplesAndAFasterSpeedSwitchesAfterOneFadingCycle)
{
    loadChain(std::vector<float>(3 * 44100, 0.5f));
    resampler->setPreservesPitch(true);
    ASSERT_NE(resampler->timePitchUnit(), nullptr);
    harness.player->setPlaying(true);
    renderPaced(8, 512);
    EXPECT_EQ(resampler->resamplerStatus(), DJTResampler::resampling);
    harness.clear();
    resampler->setSpeed(1.01f);
    renderPaced(1, 512);
    EXPECT_EQ(resampler->resamplerStatus(), DJTResampler::timeStretching);
    EXPECT_NEAR(harness.left[0], 0.5f, 1e-3f);       // the switching cycle still resamples
    EXPECT_NEAR(harness.left[511], 0.0f, 1e-6f);     // and fades out
    renderPaced(40, 512);
    // The tolerance is wider than for the resampled cycle, as the stretcher need not return the
    // level exactly.
    EXPECT_NEAR(harness.left.back(), 0.5f, 0.05f);   // the key lock plays
    EXPECT_FLOAT_EQ(unit().appliedRate(), 1.01f);
}

TEST_F(DJTResamplerKeyLockTest, ScratchingResamplesAndTheKeyLockTakesOverWhenItEnds)
{
    loadSine();
    auto source = platform::make<FakeRateSource>();
    resampler->setRateDelegate(source);
    // A rate that would call for key lock, so scratching alone is what holds it back.
    source->fixedRate = 1.2f;
    source->scratching = true;
    resampler->setPreservesPitch(true);
    harness.player->setPlaying(true);
    renderPaced(6, 512);
    EXPECT_EQ(resampler->resamplerStatus(), DJTResampler::resampling);
    source->scratching = false;
    renderPaced(2, 512);
    EXPECT_EQ(resampler->resamplerStatus(), DJTResampler::timeStretching);
    resampler->setRateDelegate(nullptr);
}

struct KeyLockedToneCase {
    float rate;
    float semitones;   // with the key shift on when not 0
    double heardHz;
};

class DJTResamplerKeyLockedToneTest : public DJTResamplerKeyLockTest,
                                      public ::testing::WithParamInterface<KeyLockedToneCase> {};

// Measures pitch and tempo apart. Plain resampling at 1.2 would turn 440 Hz into 528; key lock
// must keep 440, and twelve semitones, an octave, must double it to 880. The shift engages the
// stretcher even at rate 1.
TEST_P(DJTResamplerKeyLockedToneTest, KeepsThePitchWhileTheTempoChanges)
{
    const KeyLockedToneCase c = GetParam();
    loadSine(440.0, 6 * 44100);
    if (c.semitones != 0.0f) {
        resampler->setEnablePitch(true);
        resampler->setPitchSemitones(c.semitones);
    }
    startKeyLocked(c.rate, 512);
    const float start = harness.player->currentTimeInSeconds();
    renderPaced(130, 512);   // 1.5 s
    // The first half is skipped, so that the start of the stretched sound does not enter the
    // pitch.
    const std::size_t half = harness.left.size() / 2;
    EXPECT_NEAR(qbtest::SignalProbe::zeroCrossingFrequency(harness.left, half, half), c.heardHz, 2.0);
    EXPECT_EQ(unit().underrunFrames(), 0u);
    // The tempo did change: the file ran at the rate.
    EXPECT_NEAR(harness.player->currentTimeInSeconds() - start, 130 * 512 / 44100.0 * c.rate, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Table, DJTResamplerKeyLockedToneTest,
                         ::testing::Values(KeyLockedToneCase{0.8f, 0.0f, 440.0}, KeyLockedToneCase{1.2f, 0.0f, 440.0},
                                           KeyLockedToneCase{1.5f, 0.0f, 440.0}, KeyLockedToneCase{1.0f, 12.0f, 880.0},
                                           KeyLockedToneCase{1.2f, 12.0f, 880.0}));

class DJTResamplerKeyLockedClickTest : public DJTResamplerKeyLockTest, public ::testing::WithParamInterface<float> {};

// Clicks test timing as the tone tests pitch: at rate 1.5 they must come 7350 frames apart instead
// of 11025, with 5 ms of play.
TEST_P(DJTResamplerKeyLockedClickTest, ClicksComeCloserByTheRateAndSoundWhereThePositionSays)
{
    const float rate = GetParam();
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(rate, 512);
    renderPaced(200, 512);
    const std::vector<std::size_t> places = clickPlaces(harness.left, 0);
    ASSERT_GE(places.size(), 4u);
    for (std::size_t k = 1; k < places.size(); ++k)
        EXPECT_NEAR(double(places[k] - places[k - 1]), kClickSpacingSeconds * 44100 / rate, 0.005 * 44100) << k;
    expectClicksWhereThePositionSaysTheyAre(rate, 512);
}

INSTANTIATE_TEST_SUITE_P(Rates, DJTResamplerKeyLockedClickTest, ::testing::Values(0.8f, 1.2f, 1.5f));

TEST_F(DJTResamplerKeyLockTest, ATempoChangeWhileKeyLockedKeepsThePositionTrue)
{
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(1.2f, 512);
    renderPaced(40, 512);
    resampler->setSpeed(1.6f);
    // Left out of the measurement, because the position check reckons with a single rate for the
    // whole recording.
    renderPaced(4, 512);   // the stretcher's rate slews over these
    harness.clear();
    positions.clear();
    renderPaced(150, 512);
    EXPECT_FLOAT_EQ(unit().appliedRate(), 1.6f);
    expectClicksWhereThePositionSaysTheyAre(1.6f, 512);
}

TEST_F(DJTResamplerKeyLockTest, AJumpWhileKeyLockedIsHeardFromTheNewPosition)
{
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(1.2f, 512);
    renderPaced(30, 512);
    harness.player->setStartFrame(5 * 44100);
    // In real time, because the feeder and the worker follow the jump on their own threads; cycles
    // rendered at full speed could be over before they have done so.
    renderPaced(8, 512, true);
    harness.clear();
    positions.clear();
    renderPaced(100, 512);
    // Eight cycles at 1.2 have played since the jump, about 0.11 s of the file.
    EXPECT_NEAR(positions.front(), 5.0 + 8 * 512 * 1.2 / 44100.0, 0.05);
    expectClicksWhereThePositionSaysTheyAre(1.2f, 512);
}

TEST_F(DJTResamplerKeyLockTest, AJumpIsFollowedWhileTheRingIsFullAndHeardInTheNextCycle)
{
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(1.2f, 512);
    renderPaced(30, 512);
    // No cycle renders from here: the ring stays full and the worker rests, until the jump.
    const auto waitFor = [](const std::function<bool()>& done) {
        // Polls every millisecond for up to ten seconds and answers no when the time is up.
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            if (done()) return true;
        return false;
    };
    // Full once a whole pass of the worker leaves the ring as it found it.
    std::uint32_t ahead = unit().framesAhead();
    std::uint64_t passes = unit().workerPasses();
    ASSERT_TRUE(waitFor([&] {
        // The count may be read in the middle of a pass. Two more finished passes make sure that
        // at least one ran from start to end since the last look.
        if (unit().workerPasses() < passes + 2) return false;
        const bool unchanged = unit().framesAhead() == ahead;
        // Still filling, so the next comparison starts from these newer values.
        ahead = unit().framesAhead();
        passes = unit().workerPasses();
        return unchanged;
    }));
    harness.player->setStartFrame(5 * 44100);
    // Exact equality is possible here: 5 * 44100 frames are 5 seconds, which a float holds without
    // rounding.
    ASSERT_TRUE(waitFor([&] { return unit().runPosition() == 5.0f; }));
    ASSERT_TRUE(waitFor([&] { return unit().framesReadyToPlay() >= 512; }));
    harness.clear();
    positions.clear();
    renderPaced(1, 512);
    // One cycle covers 512 * 1.2 / 44100, about 13.9 ms of the file, so the position may be at
    // either end of the first cycle after the jump. Anything still played from the old ring would
    // be far off.
    EXPECT_NEAR(unit().currentAudioTime2(), 5.0, 512 * 1.2 / 44100.0 + 1e-3);
    EXPECT_EQ(unit().underrunFrames(), 0u);
}

TEST_F(DJTResamplerKeyLockTest, TogglingKeyLockMovesWhatIsHeardByUnderTenMilliseconds)
{
    const float rate = 1.2f;
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(rate, 512);
    renderPaced(60, 512);
    // The clicks checked below come from the 60 cycles before this switch as well as the 60 after
    // it, so both sides must agree with the reported position.
    resampler->setPreservesPitch(false);
    renderPaced(60, 512);
    EXPECT_EQ(resampler->resamplerStatus(), DJTResampler::resampling);
    expectClicksWhereThePositionSaysTheyAre(rate, 512);
    // What is heard runs on at the rate across the switch back, and the switch on again.
    resampler->setPreservesPitch(true);
    renderPaced(60, 512);
    EXPECT_EQ(resampler->resamplerStatus(), DJTResampler::timeStretching);
    // Neighbouring cycles should be about 13.9 ms of file time apart. A switch that ignored the
    // frames the worker had read ahead would show here as a jump.
    for (std::size_t k = 1; k < positions.size(); ++k)
        EXPECT_NEAR(positions[k] - positions[k - 1], 512 * rate / 44100.0, 0.010) << k;
}

TEST_F(DJTResamplerKeyLockTest, APlayerThatGoesWhileKeyLockedIsLetGoByTheUnitsThatOutliveIt)
{
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(1.2f, 512);
    renderPaced(20, 512);
    // Makes sure the key lock is really at work on the player; otherwise its release would prove
    // nothing.
    ASSERT_TRUE(unit().isThreadWorking() || unit().framesAhead() > 0);
    // The load hands its last reference to the main queue: until that has run, the harness's
    // is not the only one.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return harness.player->retainCount() == 1; }));
    // A weak reference tells whether the player is really gone without keeping it alive.
    const platform::Weak<QBAudioFilePlayer> gone(harness.player.get());
    harness.player = nullptr;   // the test's resampler, and so its key lock, live on
    ASSERT_FALSE(gone.lock());
    EXPECT_EQ(resampler->filePlayer(), nullptr);
    EXPECT_EQ(unit().filePlayer(), nullptr);
    // The worker runs on without meeting the freed player (AddressSanitizer would tell).
    const std::uint64_t passes = unit().workerPasses();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Fifty more passes give the worker ample chance to touch the player it had; the deadline
    // keeps a stopped worker from hanging the test.
    while (unit().workerPasses() < passes + 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(unit().workerPasses(), passes + 50);
}

TEST_F(DJTResamplerKeyLockTest, AfterWarmUpTheRenderThreadAndTheWorkerAllocateNothing)
{
    loadChain(clickTrain(8 * 44100));
    startKeyLocked(1.2f, 512);
    renderPaced(40, 512);
    // Warm-up: every path once (rate changes, a jump, key lock off and on).
    auto exercise = [&] {
        // Twelve cycles at each rate let the change settle before the next one.
        for (const float rate : {1.5f, 0.8f, 1.1f}) {
            resampler->setSpeed(rate);
            renderPaced(12, 512);
        }
        harness.player->setStartFrame(44100);
        renderPaced(16, 512);
        resampler->setPreservesPitch(false);
        renderPaced(8, 512);
        resampler->setPreservesPitch(true);
        resampler->setSpeed(1.2f);
        renderPaced(16, 512);
    };
    // The same sequence runs twice: the first run lets buffers grow to the size they need, and the
    // second is counted and must manage with what is there.
    exercise();
    const qbtest::AllocationCounter allocations;   // counts the render thread and the worker
    exercise();
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
