/*
 * Drives a stereo reverb through its parameters, start, reset, control ticks and audio blocks, and
 * compares getters and rendered samples with fixed figures. Getter tests need no audio, because a
 * parameter change shows in the derived gains at once. Rendering tests call start() first, then
 * alternate one control tick with one block of up to 200 frames. Blocks are processed in place, so
 * the vectors passed in as input hold the output afterwards.
 */
#include "Classes/effects/engine/SBReverb3.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBReverb3Test : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBReverb3 reverb{26, engine.info};

    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        reverb.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    // The last block is cut to what remains: 44100 frames make 220 full blocks and one of 100.
    // Both vectors must have the same length, since left alone sets the count.
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            reverb.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            reverb.process(left.data() + done, right.data() + done, n);
        }
    }
    static double rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
        return std::sqrt(sum / static_cast<double>(count));
    }
};

}  // namespace

TEST_F(SBReverb3Test, NamesDefaultsAndTexts) {
    EXPECT_STREQ(reverb.displayName(), "Reverb");
    EXPECT_EQ(reverb.typeId(), 26);
    EXPECT_EQ(reverb.parameterCount(), 6);
    EXPECT_EQ(reverb.effectFlag(), 1);
    const float defaults[6] = {0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f};
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(reverb.parameterDefault(i), defaults[i]) << i;
    char name[32];
    reverb.parameterName(3, name, sizeof name);
    EXPECT_STREQ(name, "Freeze");
    reverb.parameterName(4, name, sizeof name);
    EXPECT_STREQ(name, "no name set");
    EXPECT_EQ(text(3, 0.5f), "Off");
    EXPECT_EQ(text(3, 0.51f), "On");
    EXPECT_EQ(text(0, 0.25f), "25.00");
    EXPECT_EQ(text(5, 1.0f), "");
    // The three feedback readings lie on one line, 0.7 + 0.28 x value: the default 0.5 gives 0.84,
    // 1 gives 0.98 and 0 gives 0.7.
    EXPECT_EQ(reverb.combFeedback(), 0.84f);
    reverb.setParameter(0, 1.0f);
    EXPECT_FLOAT_EQ(reverb.combFeedback(), 0.98f);
    reverb.setParameter(0, 0.0f);
    EXPECT_FLOAT_EQ(reverb.combFeedback(), 0.7f);
    reverb.setParameter(9, 1.0f);  // no such parameter
    EXPECT_EQ(reverb.value(9), 0.0f);
}

TEST_F(SBReverb3Test, WidthCrossMixesTheTanks) {
    reverb.setParameter(2, 1.0f);
    // Full width leaves all the gain in wet1; zero width splits it evenly, 0.525 + 0.525, so the
    // sum stays 1.05 at both ends.
    EXPECT_FLOAT_EQ(reverb.wet1(), 1.05f);
    EXPECT_EQ(reverb.wet2(), 0.0f);
    reverb.setParameter(2, 0.0f);
    EXPECT_FLOAT_EQ(reverb.wet1(), 0.525f);
    EXPECT_FLOAT_EQ(reverb.wet2(), 0.525f);
}

TEST_F(SBReverb3Test, TheOutputFiltersKeepTheirCoefficientAcrossResetAndStart) {
    // The expected value is the float 0.1 widened to double, which differs from the double 0.1 by
    // more than this comparison tolerates.
    EXPECT_DOUBLE_EQ(reverb.filterCoefficient(), static_cast<double>(0.1f));
    reverb.setParameter(4, 0.5f);
    EXPECT_DOUBLE_EQ(reverb.filterCoefficient(), 0.0625);
    reverb.reset();
    reverb.start();
    EXPECT_DOUBLE_EQ(reverb.filterCoefficient(), 0.0625);
    reverb.setParameter(4, 1.5f);  // above 1: ignored
    EXPECT_DOUBLE_EQ(reverb.filterCoefficient(), 0.0625);
}

TEST_F(SBReverb3Test, TenMinutesOfSilenceAfterAResetLeaveNoDcOffset) {
    reverb.reset();
    reverb.start();
    constexpr std::size_t kBlock = 441000;  // ten seconds
    std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
    for (int block = 0; block < 60; ++block) {
        // The previous pass left its output in these vectors. Without the refill that output would
        // be fed back in as input and the run would no longer be silence.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        run(left, right);
    }
    double mean = 0.0;
    for (const float x : left) mean += x;
    mean /= static_cast<double>(left.size());
    EXPECT_LT(std::fabs(mean), 1e-6);  // -120 dBFS
    EXPECT_LT(SignalProbe::peak(left), 1e-6);
    EXPECT_LT(SignalProbe::peak(right), 1e-6);
    EXPECT_FALSE(SignalProbe::anyDenormal(left));
}

TEST_F(SBReverb3Test, FreezeSustainsTheTailAndShutsOutTheInput) {
    reverb.setParameter(0, 0.8f);
    reverb.start();
    std::vector<float> left = SignalProbe::noise(44100, 81, 0.5f), right = SignalProbe::noise(44100, 82, 0.5f);
    run(left, right);
    reverb.setParameter(3, 1.0f);
    EXPECT_TRUE(reverb.frozen());
    // Two copies of the frozen state: one fed loud noise, one silence.
    std::vector<float> loudL = SignalProbe::noise(88200, 83, 0.9f), loudR = loudL;
    run(loudL, loudR);
    const double early = rms(loudL, 0, 22050), late = rms(loudL, 66150, 22050);
    // Rules out a silent tail, for which the ratio below would mean nothing. The two windows are
    // the first and last half second of the two-second render.
    EXPECT_GT(early, 1e-3);
    EXPECT_NEAR(late / early, 1.0, 0.1);

    SBReverb3 twin{26, engine.info};
    twin.setParameter(0, 0.8f);
    twin.start();
    // Seeds 81 and 82 and the same block sizes repeat the first reverb's history, so both freeze
    // in the same state. The exact comparison at the end then shows that frozen input adds
    // nothing, not even a rounding difference.
    std::vector<float> l2 = SignalProbe::noise(44100, 81, 0.5f), r2 = SignalProbe::noise(44100, 82, 0.5f);
    for (std::size_t done = 0; done < l2.size(); done += 200) {
        twin.controlTick();
        twin.process(l2.data() + done, r2.data() + done, static_cast<std::uint32_t>(std::min<std::size_t>(200, l2.size() - done)));
    }
    twin.setParameter(3, 1.0f);
    std::vector<float> quietL(88200, 0.0f), quietR = quietL;
    for (std::size_t done = 0; done < quietL.size(); done += 200) {
        twin.controlTick();
        twin.process(quietL.data() + done, quietR.data() + done, 200);
    }
    EXPECT_EQ(quietL, loudL);
}
