#include "Classes/dsp/DelayKit.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using qbtest::SignalProbe;

namespace {

void processStereo(DelayKit& kit, std::vector<float>& left, std::vector<float>& right, std::size_t block = 512) {
    for (std::size_t done = 0; done < left.size(); done += block) {
        float* channels[2] = {left.data() + done, right.data() + done};
        kit.process(channels, channels, static_cast<std::uint32_t>(std::min(block, left.size() - done)));
    }
}

}  // namespace

TEST(DelayKitTest, TheDelayIsClampedToTheLineItWasMadeWith) {
    DelayKit kit(2, 44100.0f, 2.0f, -1.0f);
    EXPECT_NEAR(kit.maxDelaySeconds(), 2.0, 1e-4);
    EXPECT_TRUE(kit.setParameter(DelayKit::kDelayTime, 5.0f));
    EXPECT_FLOAT_EQ(kit.parameter(DelayKit::kDelayTime), 2.0f);
    kit.setParameter(DelayKit::kRightOffset, 1.0f);  // the right side would be twice as long
    kit.reset();
    EXPECT_NEAR(kit.delayFrames(0), 88200.0, 1.0);
    EXPECT_NEAR(kit.delayFrames(1), 88200.0, 1.0);
}

TEST(DelayKitTest, MadeWithATempoItsTimeCountsBeatsAndTheRightSideCanLag) {
    DelayKit kit(2, 44100.0f, 6.0f, 120.0f);
    kit.setParameter(DelayKit::kDelayTime, 0.5f);  // half a beat of 0.5 s
    kit.setParameter(DelayKit::kRightOffset, 0.5f);
    kit.setParameter(DelayKit::kCrossFeedback, 0.0f);
    kit.setParameter(DelayKit::kFeedback, 0.0f);
    kit.reset();
    std::vector<float> left = SignalProbe::impulse(20000, 0), right = left;
    processStereo(kit, left, right);
    EXPECT_NEAR(left[11025], 0.707107f, 1e-4f);
    EXPECT_NEAR(right[16538], 0.707107f * 0.5f, 1e-3f);  // between two frames: shared by both
    EXPECT_NEAR(right[16537] + right[16538], 0.707107f, 1e-3f);
}

TEST(DelayKitTest, ATimeChangeCrossFadesWithoutAJump) {
    DelayKit kit(2, 44100.0f, 2.0f, -1.0f);
    kit.setParameter(DelayKit::kDelayTime, 0.3f);
    kit.reset();
    const std::vector<float> tone = SignalProbe::sine(220.0, 44100 * 2, 0.5f);
    std::vector<float> left = tone, right = tone;
    for (std::size_t done = 0; done < left.size(); done += 512) {
        if (done == 44100 - 44100 % 512) kit.setParameter(DelayKit::kDelayTime, 0.1f);
        float* channels[2] = {left.data() + done, right.data() + done};
        kit.process(channels, channels, static_cast<std::uint32_t>(std::min<std::size_t>(512, left.size() - done)));
    }
    // A steady tone through a steady echo steps by at most the tone's own steps times its gain;
    // a hard switch between two read positions would step by up to the full echo level.
    const double toneStep = SignalProbe::largestStep(tone);
    EXPECT_LT(SignalProbe::largestStep(std::vector<float>(left.begin() + 20000, left.end())), 4.0 * toneStep);
    EXPECT_NEAR(kit.delayFrames(0), 4410.0, 0.5);
}
