/*
 * Checks the pitch looper, which captures a stretch of input and repeats it with pitch patterns,
 * note decay and gate patterns. Its step() counter changes when a new repeat begins, and the
 * pattern tests watch that counter to know when to read the rate or gate gain. Unlike the other
 * loopers and delays tested beside it, it is driven here by process() alone, with no control
 * ticks. Constant input makes the output level show the gain directly.
 */
#include "Classes/effects/engine/SBPitchLooperVurozuz.h"

#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBPitchLooperVurozuzTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBPitchLooperVurozuz> looper = std::make_unique<SBPitchLooperVurozuz>(engine.info);

    // When rates is given, it receives the player's rate after each block in which the step
    // changed, so the value belongs to the new repeat. At most one change per 64 frames is
    // noticed, so loops have to be longer than a block.
    std::vector<float> play(const std::vector<float>& input, std::vector<double>* rates = nullptr) {
        std::vector<float> left = input, right = input;
        for (std::size_t done = 0; done < left.size(); done += 64) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, left.size() - done));
            const std::int32_t step = looper->step();
            looper->process(left.data() + done, right.data() + done, n);
            if (rates && looper->step() != step) rates->push_back(looper->player().rate());
        }
        return left;
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        looper->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBPitchLooperVurozuzTest, TextsAndOptions) {
    EXPECT_STREQ(looper->displayName(), "PitchLooper");
    EXPECT_EQ(text(1, 0.5f), "var:16");
    EXPECT_EQ(text(2, 0.5f), "On");
    looper->setOption(0, 2);
    EXPECT_EQ(text(0, 1.0f), "Off");
    EXPECT_EQ(text(0, 0.5f), "50.00 %");
    // 88 frames are about 2 ms at 44100 Hz, so the shortest loop is short but not empty.
    EXPECT_EQ(looper->targetLengthFor(0.0f), 88u);
    looper->setOption(0, 7);
    EXPECT_EQ(looper->getOption(0), 2);
    looper->setOption(3, 9);
    EXPECT_EQ(looper->getOption(3), 4);
}

TEST_F(SBPitchLooperVurozuzTest, PatternSixteenStepsDownFromTheLiveCapture) {
    // Pitch 0.5 is pattern 16: after the first repeat at the take's own pitch, 0, -6, -9, ..
    // then -3 again: repeats at -6, -9, -12, -15, -18, -21, -24, -3, -6 semitones.
    looper->setParameter(0, 0.5f);  // a quarter beat
    looper->start();
    std::vector<double> rates;
    // A quarter beat is 5512.5 frames, so 5513 per loop gives enough input for eleven whole loops,
    // more than the nine rates compared.
    play(std::vector<float>(11 * 5513, 0.3f), &rates);
    const int semitones[] = {-6, -9, -12, -15, -18, -21, -24, -3, -6};
    // Stops the test here if too few steps were seen, since the loop below indexes nine entries.
    ASSERT_GE(rates.size(), 9u);
    // A shift of n semitones is a rate of 2^(n / 12): -12 reads at half speed and -24 at a
    // quarter.
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(rates[k], std::pow(2.0, semitones[k] / 12.0), 1e-4) << k;
}

TEST_F(SBPitchLooperVurozuzTest, DecayShortensEachNote) {
    for (const float decay : {0.0f, 1.0f}) {
        looper = std::make_unique<SBPitchLooperVurozuz>(engine.info);
        looper->setParameter(0, 0.5f);
        looper->setParameter(1, 25.0f / 31.0f);  // pattern 25 starts at 0 semitones: rate 1
        looper->setParameter(3, decay);
        looper->start();
        const std::vector<float> out = play(std::vector<float>(2 * 5512 + 100, 0.5f));
        // Past the note's end and its fade, the repeat is silent until the loop's end.
        if (decay == 0.0f) {
            // Frame 5912 is 400 frames into the first repeat. The input is still 0.5 there, so an
            // exact 0 shows that neither the note nor the live signal gets through.
            EXPECT_EQ(out[5512 + 400], 0.0f);
        } else {
            // With full decay the note is still at its input level 2000 frames in, and fades just
            // before the loop ends at frame 11023.
            EXPECT_NEAR(out[5512 + 2000], 0.5f, 1e-3f);
            EXPECT_LT(std::fabs(out[2 * 5512 - 1]), 0.02f);  // faded out by the loop's end
        }
    }
}

TEST_F(SBPitchLooperVurozuzTest, GatePatternsMuteRepeats) {
    struct Case {
        std::int32_t pattern;
        std::vector<float> gains;  // the repeats after the start's
    };
    // The gains follow short cycles: 0 1 for pattern 1, 1 1 0 for 2, 0 1 1 for 3 and 0 0 1 1 for
    // 4. The lists run past one full cycle, so the wrap is tested too.
    for (const Case& c : {Case{1, {0, 1, 0, 1}}, Case{2, {1, 1, 0, 1, 1, 0}}, Case{3, {0, 1, 1, 0, 1, 1}}, Case{4, {0, 0, 1, 1, 0, 0, 1}}}) {
        looper = std::make_unique<SBPitchLooperVurozuz>(engine.info);
        looper->setOption(3, c.pattern);
        looper->setParameter(0, 0.5f);
        looper->start();
        std::vector<float> gains;
        // These buffers are processed in place and not refilled, so later blocks take in earlier
        // output. That doesn't matter here, because the test reads gateGain() and not the sound.
        std::vector<float> left(64, 0.1f), right(64, 0.1f);
        std::int32_t step = looper->step();
        // The block limit ends the loop if the step stops advancing; the short list then fails the
        // comparison. Seven repeats of 5512 frames need about 600 blocks, far below it.
        for (int block = 0; gains.size() < c.gains.size() && block < 10000; ++block) {
            looper->process(left.data(), right.data(), 64);
            if (looper->step() != step) gains.push_back(looper->gateGain());
            step = looper->step();
        }
        EXPECT_EQ(gains, c.gains) << "pattern " << c.pattern;
    }
}

TEST_F(SBPitchLooperVurozuzTest, TheBuffersHoldThreeBeatsAtTheSlowestTempo) {
    // Three beats are 176400 frames at 45 BPM, 39690 at 200 and 66150 at 120. The allocation stays
    // the same while the capacity in use moves with the tempo.
    EXPECT_EQ(looper->bufferCapacity(), sbFramesAtSlowestTempo(44100.0f, 3.0));
    for (const double bpm : {45.0, 200.0, 120.0}) {
        engine.info.setTempo(bpm);
        looper->bpmChanged(bpm);
        EXPECT_EQ(looper->capacity(), static_cast<std::uint32_t>(engine.info.framesPerBeat() * 3.0f)) << bpm;
    }
}
