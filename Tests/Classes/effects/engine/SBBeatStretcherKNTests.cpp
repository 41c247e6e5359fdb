/*
 * Checks a granular effect that records a take of eight beats and plays it back as overlapping
 * grains. The fixture gives each test a fresh effect on its own engine timing and feeds it in
 * place through process(), in blocks of at most 64 frames. Tests that play a take set the
 * parameters first, then call start(), then process, and judge the result by the accessors or by
 * the output itself.
 */
#include "Classes/effects/engine/SBBeatStretcherKN.h"

#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBBeatStretcherKNTest : public ::testing::Test {
protected:
    // Must stay above granulizer: members are built in declaration order, and the effect's
    // initialiser uses engine.info.
    qbtest::EngineTiming engine;
    std::unique_ptr<SBBeatStretcherKN> granulizer = std::make_unique<SBBeatStretcherKN>(engine.info);

    // Plays `input` through in the host's blocks of 64 frames; answers the left channel.
    std::vector<float> play(const std::vector<float>& input) {
        std::vector<float> left = input, right = input;
        for (std::size_t done = 0; done < left.size(); done += 64) {
            // The last block may be shorter: 132300 frames make 2067 full blocks and one of 12.
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, left.size() - done));
            granulizer->process(left.data() + done, right.data() + done, n);
        }
        return left;
    }
    std::string text(std::uint32_t index, float value) const {
        // Starts as an empty string, so a parameter without a text compares equal to "" even when
        // nothing is written.
        char buffer[32] = "";
        granulizer->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBBeatStretcherKNTest, ParametersTheirTextsAndValues) {
    EXPECT_STREQ(granulizer->displayName(), "Stretcher");
    EXPECT_EQ(granulizer->grainSize(), 3153u);  // Grainsize 0.7: 5 ms + 0.7 x 95 ms
    // The spacing is 10 ms + 0.2 x 90 ms = 28 ms, or 1234.8 frames at 44100 Hz. It keeps its
    // fraction, while the grain size is cut from 3153.15 to whole frames.
    EXPECT_NEAR(granulizer->grainDistance(), 1234.8, 1e-4);  // 0.2 in single precision
    EXPECT_EQ(text(1, 0.7f), "71 ms");
    EXPECT_EQ(text(2, 0.2f), "28 ms");
    EXPECT_EQ(text(0, 0.5f), "50.00");
    EXPECT_EQ(text(5, 0.5f), "");
    struct Case {
        float v;
        double ratio;
        const char* shown;
    };
    // These points fit two straight lines for the ratio, 0.5 + v below the middle (0.25 gives
    // 0.75) and 2v above it (0.75 gives 1.5), and a single one for the text, 24v - 12.
    for (const Case c : {Case{0.25f, 0.75, "-6"}, Case{0.75f, 1.5, "6"}, Case{0.5f, 1.0, "0"}, Case{0.0f, 0.5, "-12"},
                         Case{1.0f, 2.0, "12"}}) {
        granulizer->setParameter(3, c.v);
        EXPECT_DOUBLE_EQ(granulizer->pitch(), c.ratio) << c.v;
        EXPECT_EQ(text(3, c.v), c.shown);
    }
}

TEST_F(SBBeatStretcherKNTest, OptionsAreClampedAndTheHeadModeRenamesTheFirstParameter) {
    char name[32] = "";
    // A value past the last choice is held at that choice, so 7 becomes 1, and the name of
    // parameter 0 follows the option at once, without a start().
    granulizer->setOption(0, 7);
    EXPECT_EQ(granulizer->getOption(0), 1);
    granulizer->parameterName(0, name, sizeof name);
    EXPECT_STREQ(name, "Position");
    granulizer->setOption(0, 0);
    granulizer->parameterName(0, name, sizeof name);
    EXPECT_STREQ(name, "Amount");
    granulizer->setOption(1, 40);
    EXPECT_EQ(granulizer->getOption(1), 7);
    granulizer->setOption(2, 3);
    EXPECT_EQ(granulizer->getOption(2), 2);
    std::vector<std::string> texts;
    granulizer->optionText(1, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Triangle", "Hann", "Sine", "Linear", "Tukey"}));
}

TEST_F(SBBeatStretcherKNTest, AHigherPitchDelaysTheFirstGrainAndTheTakeStopsAfterEightBeatsAndAGrain) {
    granulizer->setParameter(3, 1.0f);  // ratio 2
    granulizer->start();
    EXPECT_EQ(granulizer->framesToNextGrain(), 1576);  // (2 - 1) x 3153 / 2
    EXPECT_EQ(granulizer->loopFrames(), 8u * 22050u);
    EXPECT_EQ(granulizer->longestGrain(), 5512u);
    // The input is 1000 frames longer than the take, so the recording has to stop by itself. The
    // take is 176400 + 5512 = 181912 frames, and the position rests on its last index, 181911.
    play(std::vector<float>(8 * 22050 + 5512 + 1000, 0.25f));
    EXPECT_FALSE(granulizer->recording());
    EXPECT_EQ(granulizer->recordPosition(), 8 * 22050 + 5512 - 1);
}

TEST_F(SBBeatStretcherKNTest, AmountOneFreezesTheHeadAndAmountZeroFollowsTheRecording) {
    // The input carries its own frame index, so a grain shows where it reads.
    const std::vector<float> ramp = SignalProbe::indexRamp(0, 3 * 44100);
    // Each start() begins a new take on the same effect. The ramp lasts six beats, less than the
    // loop of eight, so the recording is still running when the last second is measured.
    for (const float amount : {1.0f, 0.0f}) {
        granulizer->setParameter(0, amount);
        granulizer->start();
        const std::vector<float> out = play(ramp);
        const double late = SignalProbe::peak(std::vector<float>(out.end() - 44100, out.end()));
        if (amount == 1.0f) {
            EXPECT_EQ(granulizer->playHead(), 0.0);
            // Overlapping grains add up, hence a limit of two grain lengths (6306) instead of one;
            // a head that had moved along would read values far above it.
            EXPECT_LT(late, 2.0 * 3153.0);  // every grain from the take's start
        } else {
            EXPECT_GT(late, 2.0 * 44100.0);  // grains from the last second
        }
    }
}

TEST_F(SBBeatStretcherKNTest, AtMostTenGrainsOverlap) {
    granulizer->setParameter(1, 1.0f);  // 100 ms grains
    granulizer->setParameter(2, 0.0f);  // a new one every 10 ms
    granulizer->setParameter(3, 0.0f);  // at half speed: each lasts 200 ms
    granulizer->start();
    std::size_t most = 0;
    // Never refilled: process() works in place, so each block's output is the next block's input,
    // and allFinite() also shows that this loop does not blow up.
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    for (int block = 0; block < 400; ++block) {
        granulizer->process(left.data(), right.data(), 64);
        most = std::max(most, granulizer->activeGrains());
        EXPECT_TRUE(SignalProbe::allFinite(left));
    }
    // 200 ms grains started every 10 ms would need 20 at once, so the limit is really reached. The
    // 400 blocks last about 580 ms, long enough for the overlap to build up.
    EXPECT_EQ(most, SBBeatStretcherKN::kGrainCount);
}

TEST_F(SBBeatStretcherKNTest, TheBuffersHoldEightBeatsAtTheSlowestTempo) {
    const std::uint32_t capacity = granulizer->bufferCapacity();
    EXPECT_EQ(capacity, sbFramesAtSlowestTempo(44100.0f, 8.0) + 5512u);
    for (const double bpm : {45.0, 200.0, 120.0}) {
        // The timing has to change before bpmChanged(), since the expected loop length comes from
        // engine.info: 470400 frames at 45 BPM, 105840 at 200. The capacity must not move with it.
        engine.info.setTempo(bpm);
        granulizer->bpmChanged(bpm);
        EXPECT_EQ(granulizer->loopFrames(), static_cast<std::uint32_t>(8.0f * engine.info.framesPerBeat())) << bpm;
        EXPECT_EQ(granulizer->bufferCapacity(), capacity);
    }
}
