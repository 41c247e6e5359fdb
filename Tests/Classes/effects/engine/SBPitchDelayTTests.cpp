/*
 * Checks the pitch delay, whose moving read heads shift the pitch of the echoes. Static helpers
 * and texts are compared with worked values, and longer runs through play() measure the echo's
 * pitch and the stability of the feedback loop. Those runs set the parameters, call start(), and
 * then look at the output from half a second on. The last test ties the length of the delay lines
 * to the tempo.
 */
#include "Classes/effects/engine/SBPitchDelayT.h"

#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBPitchDelayTTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBPitchDelayT> delay = std::make_unique<SBPitchDelayT>(engine.info);

    // Plays the same input on both channels, with a tick before each block of up to 200 frames,
    // and returns the left output. The input itself is left unchanged, and the effect keeps its
    // state from one call to the next unless start() comes between.
    std::vector<float> play(const std::vector<float>& input) {
        std::vector<float> left = input, right = input;
        for (std::size_t done = 0; done < left.size(); done += 200) {
            delay->controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            delay->process(left.data() + done, right.data() + done, n);
        }
        return left;
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        delay->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBPitchDelayTTest, HeadSpeedsDelaysAndTexts) {
    EXPECT_STREQ(delay->displayName(), "PitchDelay");
    struct Case {
        float v;
        double speed;
    };
    // The speed is relative to normal playback, so the pitch ratio is 1 + speed: -0.5 gives half
    // the pitch, 0 leaves it alone and 1 doubles it. The three values fit 2^(2v - 1) - 1.
    for (const Case c : {Case{0.0f, -0.5}, Case{0.5f, 0.0}, Case{1.0f, 1.0}}) EXPECT_DOUBLE_EQ(SBPitchDelayT::pitchSpeed(c.v), c.speed);
    EXPECT_EQ(text(3, 1.0f), "100.00");
    EXPECT_EQ(delay->delayFrames(2, 1.0f), 64u);
    // Free mode adds 64 frames to the tempo-based part, so even the shortest delay isn't zero.
    EXPECT_EQ(delay->delayFrames(2, 0.0f), 22050u + 64u);
    EXPECT_EQ(delay->delayFrames(0, 0.5f), 22050u / 4u);  // the straight sixteenth
    delay->setOption(0, 2);
    EXPECT_EQ(text(0, 1.0f), "1.00 ms");
    EXPECT_EQ(text(0, 0.0f), "501 ms");
    delay->setOption(3, 40);
    EXPECT_EQ(delay->getOption(3), SBPitchDelayT::kLastFilterMode);
    std::vector<std::string> texts;
    delay->optionText(3, texts);
    ASSERT_EQ(texts.size(), 27u);
    EXPECT_EQ(texts[1], "+LP ");
}

TEST_F(SBPitchDelayTTest, PitchOnePlaysTheEchoesAnOctaveUp) {
    delay->setParameter(0, 0.5f);  // a sixteenth and the base delay
    delay->setParameter(1, 0.5f);
    delay->setParameter(2, 0.0f);  // no feedback
    delay->setParameter(3, 1.0f);
    delay->start();
    // The heads restart every 1024 frames: measured over short stretches, the echo's pitch.
    const auto medianPitch = [](const std::vector<float>& out) {
        std::vector<double> estimates;
        // A window of 400 frames holds four cycles of 441 Hz or eight of 882 Hz. Some of the 22
        // windows in a one-second output straddle a head restart and read a wrong pitch; the
        // median discards them where an average would not.
        for (std::size_t from = 22050; from + 400 < out.size(); from += 1000)
            estimates.push_back(SignalProbe::zeroCrossingFrequency(out, from, 400));
        std::sort(estimates.begin(), estimates.end());
        return estimates[estimates.size() / 2];
    };
    EXPECT_NEAR(medianPitch(play(SignalProbe::sine(441.0, 44100, 0.5f))), 882.0, 20.0);
    // Pitch 0.5: no shift.
    delay->setParameter(3, 0.5f);
    // Restarts the effect with the new pitch before the second measurement. Feedback is still 0
    // from above.
    delay->start();
    EXPECT_NEAR(medianPitch(play(SignalProbe::sine(441.0, 44100, 0.5f))), 441.0, 10.0);
}

TEST_F(SBPitchDelayTTest, PitchOneLowersTheFeedbackAndTheLimiterHoldsTheEchoes) {
    delay->setParameter(2, 1.0f);
    delay->setParameter(3, 1.0f);
    delay->start();
    const std::vector<float> out = play(SignalProbe::noise(88200, 3, 0.9f));
    EXPECT_TRUE(SignalProbe::allFinite(out));
    // The limiter follows within about 5 ms, so only the attack of a peak passes 1: the loop of
    // full feedback stays bounded.
    const double late = SignalProbe::peak(std::vector<float>(out.begin() + 66150, out.end()));
    EXPECT_LT(late, 3.0);
    EXPECT_LT(late, 1.5 * SignalProbe::peak(std::vector<float>(out.begin() + 22050, out.begin() + 44100)));
}

TEST_F(SBPitchDelayTTest, TheLinesHoldFourBeatsAtTheSlowestTempo) {
    // The allocation is fixed by the slowest tempo plus one frame. The length in use follows
    // bpmChanged(), and going from 45 to 200 and back to 120 BPM covers both shrinking and
    // growing.
    EXPECT_EQ(delay->bufferCapacity(), sbFramesAtSlowestTempo(44100.0f, 4.0) + 1);
    for (const double bpm : {45.0, 200.0, 120.0}) {
        engine.info.setTempo(bpm);
        delay->bpmChanged(bpm);
        EXPECT_EQ(delay->lineLength(), static_cast<std::uint32_t>(4.0f * engine.info.framesPerBeat())) << bpm;
    }
}
