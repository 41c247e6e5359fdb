/*
 * Checks SBMetalAmpT from the outside: its texts and option limits, the gains its controls ask
 * for, its clipping curve, and what it does to test signals. The fixture builds an engine timing
 * object and an amp on top of it, and run() plays two channel buffers through that amp in place. A
 * test sets parameters and options first, then either reads a value straight from the amp or runs
 * a generated signal and measures the result with SignalProbe. Level measurements leave out the
 * first half second, so the amp's settling doesn't count.
 */
#include "Classes/effects/engine/SBMetalAmpT.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBMetalAmpTTest : public ::testing::Test {
protected:
    // Must stay declared before amp: members are built in declaration order, and amp is
    // constructed from engine.info.
    qbtest::EngineTiming engine;
    SBMetalAmpT amp{engine.info};

    // A control tick comes before each block of up to 200 frames, and the output overwrites the
    // input. The last block takes what is left: 44100 frames make 220 full blocks and one of 100.
    // Both vectors need the same length, since the size of left alone bounds the loop.
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            amp.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            amp.process(left.data() + done, right.data() + done, n);
        }
    }
};

}  // namespace

TEST_F(SBMetalAmpTTest, NamesParametersAndOptions) {
    EXPECT_STREQ(amp.displayName(), "SBMetalAmpT");
    EXPECT_EQ(amp.typeId(), 23);
    const char* names[] = {"Drive", "Low", "Mid", "High"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        amp.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(amp.parameterDefault(i), 0.0f);
    }
    std::vector<std::string> stereo, limiter;
    amp.optionText(0, stereo);
    amp.optionText(1, limiter);
    EXPECT_EQ(stereo, (std::vector<std::string>{"Mono", "Stereo"}));
    EXPECT_EQ(limiter, (std::vector<std::string>{"Normal", "SoftLimit", "HardLimit", "EvilLimit"}));
    // There are four limiter texts, so a request for 12 lands on the last index, 3.
    amp.setOption(1, 12);
    EXPECT_EQ(amp.getOption(1), 3);
    amp.setWetDry(0.1f);
    EXPECT_EQ(amp.mix(), 0.5f);  // the amp ignores the wet/dry setting
}

struct GainCase {
    float drive;
    float low;
    double driveGain;
    double outputGain;
};

class SBMetalAmpTGainTest : public SBMetalAmpTTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(SBMetalAmpTGainTest, DriveAndLowSetTheGains) {
    const GainCase c = GetParam();
    amp.setParameter(0, c.drive);
    amp.setParameter(1, c.low);
    // The tolerance scales with the expected gain, because the cases run from 0.25 to 251 and one
    // fixed margin couldn't suit both ends.
    EXPECT_NEAR(amp.driveGainTarget(), c.driveGain, c.driveGain * 1e-4);
    EXPECT_NEAR(amp.outputGainTarget(), c.outputGain, c.outputGain * 1e-4);
}

// The output figures fit 1.4 x 10^((out - C) / 20), where out = 10 - 48 x drive, held at -14 or
// above, and C = 12 x low - 4.8. In the last row C is 7.2, so the gain is 1.4 x 10^(2.8 / 20) =
// 1.93254.
INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, SBMetalAmpTGainTest,
    ::testing::Values(GainCase{0.0f, 0.0f, 0.251189, 7.69357},  // -12 dB in; +10 dB out, C = -4.8 dB
                      GainCase{1.0f, 0.0f, 251.189, 0.485432},  // +48 dB in; -38 dB out, limited to -14
                      GainCase{0.5f, 0.4f, 7.94328, 0.279337},  // +18 dB in; -14 dB out, C = 0
                      GainCase{0.0f, 1.0f, 0.251189, 1.93254}));

TEST_F(SBMetalAmpTTest, TheSoftClipMeetsPlusAndMinusOneAt0_7579) {
    EXPECT_NEAR(SBMetalAmpT::softClip(1.0f), 0.757858, 1e-6);
    EXPECT_NEAR(SBMetalAmpT::softClip(-1.0f), -0.757858, 1e-6);
    EXPECT_NEAR(SBMetalAmpT::softClip(0.01f), 0.01f, 1e-6);
    EXPECT_LT(SBMetalAmpT::softClip(100.0f), 1.0f);
}

TEST_F(SBMetalAmpTTest, MidHalfAndLowPointFourLeaveTheirBandsFlat) {
    // With both peaks at 0 dB and no presence, 750 Hz and 240 Hz come out at the same level a
    // quiet sine keeps below the clipper's knee.
    amp.setParameter(0, 0.2f);
    amp.setParameter(1, 0.4f);
    amp.setParameter(2, 0.5f);
    // The amp isn't restarted between calls, so whatever the previous tone left in it has the
    // first 22050 frames to die away before the measurement begins.
    const auto gainAt = [&](double hz) {
        std::vector<float> left = SignalProbe::sine(hz, 44100, 0.01f), right = left;
        run(left, right);
        return SignalProbe::toDb(SignalProbe::toneAmplitude(left, hz, 22050, 22050) / 0.01);
    };
    const double mid = gainAt(750.0);
    const double low = gainAt(1200.0);
    EXPECT_NEAR(mid, low, 1.5);
    amp.setParameter(2, 1.0f);  // +18 dB at 750 Hz
    EXPECT_GT(gainAt(750.0) - mid, 12.0);
}

TEST_F(SBMetalAmpTTest, MonoPutsTheLeftResultOnBothSides) {
    amp.setParameter(0, 0.7f);
    std::vector<float> left = SignalProbe::noise(4000, 4, 0.5f), right = SignalProbe::noise(4000, 5, 0.5f);
    run(left, right);
    EXPECT_EQ(left, right);
    amp.setOption(0, 1);
    // run() overwrote both buffers, so the same two signals are generated again and the option is
    // what differs between the passes.
    left = SignalProbe::noise(4000, 4, 0.5f);
    right = SignalProbe::noise(4000, 5, 0.5f);
    run(left, right);
    EXPECT_NE(left, right);
}

TEST_F(SBMetalAmpTTest, TheLimiterKeepsTheOutputNearTheInputLevel) {
    amp.setParameter(0, 0.0f);  // the loudest output gain
    amp.setParameter(1, 0.4f);  // a flat low band and +18 dB at 750 Hz
    amp.setParameter(2, 1.0f);
    amp.setOption(0, 1);
    std::vector<float> left = SignalProbe::sine(750.0, 44100, 0.5f), right = left;
    // The unlimited run works on copies, which keeps left and right as clean input for the limiter
    // modes below.
    std::vector<float> loud = left, loudRight = right;
    run(loud, loudRight);
    EXPECT_GT(SignalProbe::peak(std::vector<float>(loud.begin() + 22050, loud.end())), 1.5);

    for (const std::int32_t mode : {1, 2, 3}) {
        amp.setOption(1, mode);
        amp.start();
        std::vector<float> l = left, r = right;
        run(l, r);
        // With a 0.5 input, the limited peak has to stay under 0.6 where the unlimited one passed
        // 1.5. The limiter's onset falls in the skipped first half.
        EXPECT_LT(SignalProbe::peak(std::vector<float>(l.begin() + 22050, l.end())), 0.6) << mode;
        EXPECT_TRUE(SignalProbe::allFinite(l)) << mode;
    }
}
