/*
 * Exercises a stereo phaser built from a chain of three to eight stages with feedback. The phase
 * knob sets a target coefficient for the left side, and width shifts the phase used for the right.
 * start() takes the targets over at once, after which each control tick is followed by a block of
 * at most 200 frames processed in place. The tests compare the sweep with known coefficients and
 * look for its effect in the output.
 */
#include "Classes/effects/engine/SBKnobixPhaser.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBKnobixPhaserTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBKnobixPhaser phaser{engine.info};

    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            phaser.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            phaser.process(left.data() + done, right.data() + done, n);
        }
    }
};

struct CoefficientCase {
    float phase;
    float coefficient;
};

class SBKnobixPhaserSweepTest : public SBKnobixPhaserTest, public ::testing::WithParamInterface<CoefficientCase> {};

}  // namespace

TEST_P(SBKnobixPhaserSweepTest, TheCoefficientSweepsBetweenItsEnds) {
    const CoefficientCase c = GetParam();
    phaser.setParameter(0, c.phase);
    // The target answers to the knob at once; the coefficient in use is only compared after
    // start().
    EXPECT_NEAR(phaser.leftTarget(), c.coefficient, 1e-6) << c.phase;
    phaser.start();
    EXPECT_EQ(phaser.leftCoefficient(), phaser.leftTarget());
}

// The coefficient is (1 - x) / (1 + x), with x swinging like a sine between the two ends checked
// below. At phase 0.25 x is at its lowest, 0.0199546, which gives 0.960871; at 0.75 it is
// 0.0725624, giving 0.864693. Phases 0, 0.5 and 1 sit in the middle.
INSTANTIATE_TEST_SUITE_P(Phase, SBKnobixPhaserSweepTest,
                         ::testing::Values(CoefficientCase{0.0f, 0.911573f}, CoefficientCase{0.25f, 0.960871f},
                                           CoefficientCase{0.5f, 0.911573f}, CoefficientCase{0.75f, 0.864693f},
                                           CoefficientCase{1.0f, 0.911573f}));

TEST_F(SBKnobixPhaserTest, NamesOptionsAndTheSweepsEnds) {
    EXPECT_STREQ(phaser.displayName(), "Phaser");
    EXPECT_EQ(phaser.typeId(), 14);
    EXPECT_EQ(phaser.parameterCount(), 5);
    EXPECT_EQ(phaser.effectFlag(), 1);
    char name[32];
    phaser.parameterName(4, name, sizeof name);
    // Index 4 is within the count of five, yet it has no name of its own and gets the general
    // text.
    EXPECT_STREQ(name, "no name set");
    phaser.parameterName(3, name, sizeof name);
    EXPECT_STREQ(name, "Width");
    EXPECT_NEAR(phaser.lowest(), 0.0199546f, 1e-7);
    EXPECT_NEAR(phaser.highest(), 0.0725624f, 1e-7);
    EXPECT_EQ(phaser.value(3), 0.7f);
    EXPECT_EQ(phaser.widthOffset(), 0.0f);  // until the knob engine sends "Width" again
    std::vector<std::string> stages, polarity;
    phaser.optionText(0, stages);
    phaser.optionText(1, polarity);
    EXPECT_EQ(stages.size(), 6u);
    EXPECT_EQ(stages.front(), "3 Stages");
    EXPECT_EQ(stages.back(), "8 Stages");
    EXPECT_EQ(polarity, (std::vector<std::string>{"Normal", "Invert"}));
    char text[16] = "";
    phaser.parameterText(2, text, sizeof text, 0.7f);
    EXPECT_STREQ(text, "70.00");
}

TEST_F(SBKnobixPhaserTest, StagesStayWithinTheChain) {
    phaser.setOption(0, 3);
    // The option counts from three stages, so 3 means 6. A 9 would mean 12 and is held at 8, which
    // reads back as 5.
    EXPECT_EQ(phaser.stages(), 6);
    EXPECT_EQ(phaser.getOption(0), 3);
    phaser.setOption(0, 9);  // only a preset can ask for this
    EXPECT_EQ(phaser.stages(), 8);
    EXPECT_EQ(phaser.getOption(0), 5);
    phaser.setOption(1, 4);
    EXPECT_EQ(phaser.getOption(1), 4);
    EXPECT_EQ(phaser.getOption(2), 0);
}

TEST_F(SBKnobixPhaserTest, FullWidthPutsTheRightSideAQuarterCycleAhead) {
    phaser.setParameter(3, 1.0f);
    phaser.setParameter(0, 0.0f);
    // With the phase at 0 the right side already has the value that the left side reaches at 0.25.
    EXPECT_NEAR(phaser.rightTarget(), 0.960871f, 1e-6);
    EXPECT_NEAR(phaser.leftTarget(), 0.911573f, 1e-6);
}

TEST_F(SBKnobixPhaserTest, DepthZeroLeavesThreeQuartersOfTheInput) {
    phaser.setParameter(2, 0.0f);
    // Full feedback and all eight stages are chosen so that anything leaking from the chain would
    // show up against the plain 0.75 of the input.
    phaser.setParameter(1, 1.0f);
    phaser.setOption(0, 5);
    phaser.start();
    const std::vector<float> input = SignalProbe::noise(2000, 5);
    std::vector<float> left = input, right = input;
    run(left, right);
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(left[i], 0.75f * input[i], 1e-6) << i;
}

TEST_F(SBKnobixPhaserTest, ThePhasedSignalCutsANotchThatMovesWithThePhase) {
    // Four stages, no feedback: a notch where each stage turns the phase by 45 degrees.
    phaser.setOption(0, 1);
    phaser.setParameter(1, 0.0f);
    phaser.setParameter(2, 0.75f);
    double previous = 0.0;
    // The phases are ordered by falling coefficient, 0.961, 0.912 and 0.865, so each pass must
    // find its notch above the previous one.
    for (const float phase : {0.25f, 0.0f, 0.75f}) {
        phaser.setParameter(0, phase);
        // Starting again puts the coefficient at its new target, so the impulse response belongs
        // to one fixed setting and not to a glide.
        phaser.start();
        std::vector<float> left = SignalProbe::impulse(8192, 0), right = left;
        run(left, right);
        const double notch = SignalProbe::deepestNotchHz(left, 100.0, 15000.0);
        EXPECT_GT(notch, previous) << phase;  // the smaller the coefficient, the higher the notch
        previous = notch;
    }
}
