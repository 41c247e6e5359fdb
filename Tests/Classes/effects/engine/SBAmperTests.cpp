/*
 * Tests the amper effect directly, without the engine around it. set and run play the engine's
 * part: they hand over the parameters, start the effect and put a control tick before each stretch
 * of up to 200 frames, which is processed in place. The quantiser is checked by itself through the
 * static crush, and the hold with ramps whose values tell which frame was kept.
 */
#include "Classes/effects/engine/SBAmper.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBAmperTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBAmper amper{engine.info};

    // start comes last, so that the effect begins with the four values just set. The tests that
    // need another hold mode choose it before this call.
    void set(float volume, float pan, float crush, float samplerate) {
        amper.setParameter(0, volume);
        amper.setParameter(1, pan);
        amper.setParameter(2, crush);
        amper.setParameter(3, samplerate);
        amper.start();
    }
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            amper.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            amper.process(left.data() + done, right.data() + done, n);
        }
    }
};

}  // namespace

TEST_F(SBAmperTest, NamesParametersAndOptions) {
    EXPECT_STREQ(amper.displayName(), "Amper");
    EXPECT_EQ(amper.typeId(), 22);
    const char* names[] = {"Volume", "Pan", "Crush", "Samplerate"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        amper.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
    }
    std::vector<std::string> crush, hold, none;
    amper.optionText(2, crush);
    amper.optionText(3, hold);
    amper.optionText(0, none);
    EXPECT_EQ(crush, (std::vector<std::string>{"Normal", "Hi", "Low", "Clip"}));
    EXPECT_EQ(hold, (std::vector<std::string>{"Normal", "Dynamic", "Absurd"}));
    EXPECT_TRUE(none.empty());
    // Values outside the list are clamped to its ends: 7 to the last of the four crush modes, -1
    // to the first hold mode.
    amper.setOption(2, 7);
    amper.setOption(3, -1);
    EXPECT_EQ(amper.getOption(2), 3);
    EXPECT_EQ(amper.getOption(3), 0);
    char text[32];
    amper.parameterText(0, text, sizeof text, 0.5f);
    EXPECT_STREQ(text, "100.00");
}

TEST_F(SBAmperTest, UnityVolumeAndCentreBalancePassTheSignalUnchanged) {
    set(0.5f, 0.5f, 0.0f, 0.0f);
    const std::vector<float> noise = SignalProbe::noise(2000, 3, 0.8f);
    std::vector<float> left = noise, right = noise;
    run(left, right);
    EXPECT_EQ(left, noise);
    EXPECT_EQ(right, noise);
}

TEST_F(SBAmperTest, PanSilencesOneSide) {
    // leftGain and rightGain are output levels for an input of 0.5, so the side that stays has a
    // gain of 1, with no boost. Only the last frame is compared, which leaves room for a glide.
    for (const auto& [pan, leftGain, rightGain] : {std::tuple{1.0f, 0.0f, 0.5f}, std::tuple{0.0f, 0.5f, 0.0f}}) {
        set(0.5f, pan, 0.0f, 0.0f);
        std::vector<float> left(400, 0.5f), right(400, 0.5f);
        run(left, right);
        EXPECT_EQ(left.back(), leftGain) << pan;
        EXPECT_EQ(right.back(), rightGain) << pan;
    }
}

struct CrushCase {
    std::int32_t mode;
    float in;
    float out;
};

class SBAmperCrushTest : public ::testing::TestWithParam<CrushCase> {};

TEST_P(SBAmperCrushTest, FullCrushQuantisesBySteps) {
    const CrushCase c = GetParam();
    // With a step of 0.4 the value is cut towards zero, not rounded: 0.3 is nearer to 0.4 but
    // becomes 0, and -0.5 becomes -0.4.
    EXPECT_NEAR(SBAmper::crush(c.in, 0.4f, c.mode), c.out, 1e-6) << c.mode << " " << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, SBAmperCrushTest,
    ::testing::Values(CrushCase{SBAmper::crushNormal, 0.5f, 0.4f}, CrushCase{SBAmper::crushNormal, -0.5f, -0.4f},
                      CrushCase{SBAmper::crushNormal, 0.3f, 0.0f},
                      CrushCase{SBAmper::crushClip, 0.5f, 1.0f / 9.0f},      // 4.5 -> 4.4 -> 1 -> 1/9
                      CrushCase{SBAmper::crushHigh, 0.25f, 0.16f},          // sqrt 0.5 -> 0.4, squared
                      CrushCase{SBAmper::crushHigh, -0.25f, -0.16f},
                      CrushCase{SBAmper::crushLow, 0.7f, 0.6324555f},       // 0.49 -> 0.4, root
                      CrushCase{9, 0.5f, 0.4f}));                           // another mode: as Normal

TEST_F(SBAmperTest, TheHoldKeepsEachSampleForItsLength) {
    set(0.5f, 0.5f, 0.0f, 0.5f);  // 200 x 0.25 = 50 frames
    // The ramp starts at 1, so frame 50 carries 51, and the kept value changes at frames 50 and
    // 100.
    std::vector<float> left = SignalProbe::indexRamp(1, 400), right = left;
    run(left, right);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(left[49], 1.0f);
    EXPECT_EQ(left[50], 51.0f);
    EXPECT_EQ(left[99], 51.0f);
    EXPECT_EQ(left[100], 101.0f);
}

TEST_F(SBAmperTest, DynamicHoldWithASilentLeftTakesEveryFrame) {
    amper.setOption(3, SBAmper::holdDynamic);
    set(0.5f, 0.5f, 0.0f, 1.0f);
    // In the normal mode a samplerate of 1 would hold for 200 frames. With the left channel silent
    // the dynamic hold shrinks to nothing, and the ramp on the right would show any repeated
    // frame.
    std::vector<float> left(300, 0.0f), right = SignalProbe::indexRamp(1, 300);
    const std::vector<float> ramp = right;
    run(left, right);
    EXPECT_EQ(right, ramp);
}

TEST_F(SBAmperTest, AbsurdHoldFadesEachHeldSample) {
    amper.setOption(3, SBAmper::holdAbsurd);
    set(0.5f, 0.5f, 0.0f, 0.0f);
    std::vector<float> left(10, 1.0f), right(10, 1.0f);
    run(left, right);
    // Even the first frame of a held sample is scaled, by 0.95; the fade does not wait for the
    // second one.
    EXPECT_FLOAT_EQ(left[0], 0.95f);
}
