/*
 * Checks the pan looper: its first pass lets the input through, and later passes replay the
 * captured loop with panning, muting, pitch and shuffle. play() feeds it small blocks and ticks it
 * on a slower grid. Many inputs are a constant level, so a sample's value shows directly whether a
 * side is sounding at that moment. Loop lengths are counted in kQuarterBeat, and the last test
 * ties the buffer sizes to the tempo.
 */
#include "Classes/effects/engine/SBPanLooper.h"

#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

// Integer division drops the half frame of 5512.5, giving 5512.
constexpr std::size_t kQuarterBeat = 22050 / 4;  // a straight sixteenth at 120 BPM

class SBPanLooperTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    // Held by pointer so that a test can swap in a fresh looper and start from a clean state.
    std::unique_ptr<SBPanLooper> looper = std::make_unique<SBPanLooper>(engine.info);

    void play(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 64) {
            // Blocks are 64 frames, but the tick falls on every third one, at frames 0, 192, 384
            // and so on. The count restarts with each call to play().
            if (done % 192 == 0) looper->controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, left.size() - done));
            looper->process(left.data() + done, right.data() + done, n);
        }
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        looper->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBPanLooperTest, TextsAndTheirOptions) {
    EXPECT_STREQ(looper->displayName(), "PanLooper");
    EXPECT_EQ(looper->getOption(0), 1);  // "Sync TP" from the start
    EXPECT_EQ(text(3, 1.0f), "100.00 ");
    looper->setOption(2, 5);
    EXPECT_EQ(looper->getOption(2), 1);
    EXPECT_EQ(text(2, 0.75f), "12");
    looper->setOption(0, 3);
    // The tick counts match the texts at 256 ticks to a whole note: 1/2 is 128 ticks and 1/128 is
    // 2.
    EXPECT_EQ(text(0, 0.0f), "1/2");
    EXPECT_EQ(text(0, 1.0f), "1/128");
    EXPECT_EQ(SBPanLooper::syncXTicksFor(0.0f), 128u);
    EXPECT_EQ(SBPanLooper::syncXTicksFor(1.0f), 2u);
    looper->setOption(3, 12);
    EXPECT_EQ(looper->getOption(3), 7);
}

TEST_F(SBPanLooperTest, AudibleRepeatsAlternateSides) {
    // A sixteenth at Pan 1: the first one passes live on both sides, then each repeat sounds
    // on one side only, the sides taking turns; with "2nd" every other repeat is silent.
    for (const std::int32_t pattern : {0, 1}) {
        looper = std::make_unique<SBPanLooper>(engine.info);
        looper->setOption(0, 0);
        looper->setOption(3, pattern);
        looper->setParameter(0, 0.5f);
        looper->setParameter(1, 1.0f);
        looper->start();
        std::vector<float> left(9 * kQuarterBeat, 0.5f), right = left;
        play(left, right);
        EXPECT_NEAR(left[kQuarterBeat / 2], 0.5f, 1e-6f);
        EXPECT_NEAR(right[kQuarterBeat / 2], 0.5f, 1e-6f);
        std::vector<int> sides;  // 1 right, -1 left, 0 silent
        // Each repeat is sampled at its middle, away from the loop's edges; the first one is read
        // at 5512 + 2756 = 8268. The input stays at 0.5 throughout, so a silent side shows that
        // the repeat replaces the live signal.
        for (std::size_t k = 1; k < 9; ++k) {
            const std::size_t mid = k * kQuarterBeat + kQuarterBeat / 2;
            const bool l = left[mid] > 0.4f, r = right[mid] > 0.4f;
            EXPECT_FALSE(l && r) << k;
            sides.push_back(r ? 1 : l ? -1 : 0);
        }
        // In the second list a muted repeat doesn't use up a turn: the side changes from one
        // audible repeat to the next, giving right, then left, with silence between.
        const std::vector<int> expected = pattern == 0 ? std::vector<int>{1, -1, 1, -1, 1, -1, 1, -1}
                                                       : std::vector<int>{0, 1, 0, -1, 0, 1, 0, -1};
        EXPECT_EQ(sides, expected) << "pattern " << pattern;
    }
}

TEST_F(SBPanLooperTest, PitchUpAnOctaveReadsTwiceAsFastAndFallsSilentHalfway) {
    looper->setOption(0, 0);
    looper->setOption(2, 1);
    looper->setParameter(0, 0.5f);
    looper->setParameter(1, 0.0f);
    looper->setParameter(2, 0.75f);  // +12 semitones
    looper->start();
    std::vector<float> left(3 * kQuarterBeat, 0.5f), right = left;
    play(left, right);
    EXPECT_NEAR(looper->rate(), 2.0, 1e-4);
    // At rate 2 the 5512 captured frames are used up after 2756. A quarter into the repeat, at
    // frame 6890, the loop still sounds; at three quarters, frame 9646, it has run out and the
    // output is exactly 0.
    EXPECT_GT(left[kQuarterBeat + kQuarterBeat / 4], 0.4f);
    EXPECT_EQ(left[kQuarterBeat + 3 * kQuarterBeat / 4], 0.0f);
}

TEST_F(SBPanLooperTest, ShuffleAlternatesLongAndShortLoops) {
    looper->setOption(0, 0);
    looper->setOption(3, 5);
    looper->setParameter(0, 0.5f);
    looper->start();
    // The long loop is 5512 + 2756 = 8268 frames and the short one 5512 - 2756 = 2756, so a pair
    // still spans two sixteenths. The input runs 10 frames past the long loop, just enough to
    // enter the short one.
    EXPECT_EQ(looper->loopLength(), static_cast<std::uint32_t>(kQuarterBeat + kQuarterBeat / 2));
    std::vector<float> left(kQuarterBeat * 3 / 2 + 10, 0.2f), right = left;
    play(left, right);
    EXPECT_FALSE(looper->firstPass());
    EXPECT_EQ(looper->loopLength(), static_cast<std::uint32_t>(kQuarterBeat - kQuarterBeat / 2));
}

TEST_F(SBPanLooperTest, TheBuffersHoldFourBeatsAtTheSlowestTempo) {
    // The allocated size is fixed by the slowest tempo, while the part in use follows the current
    // one: 235200 frames at 45 BPM, 52920 at 200 and 88200 at 120.
    EXPECT_EQ(looper->bufferCapacity(), sbFramesAtSlowestTempo(44100.0f, 4.0) + 1);
    for (const double bpm : {45.0, 200.0, 120.0}) {
        engine.info.setTempo(bpm);
        looper->bpmChanged(bpm);
        EXPECT_EQ(looper->capacity(), static_cast<std::uint32_t>(4.0f * engine.info.framesPerBeat())) << bpm;
    }
}
