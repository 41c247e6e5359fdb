/*
 * Drives a transient looper through its public calls and checks hold lengths, displayed texts,
 * crossfade timing, retriggering and output bounds. Tests set options and parameters, call
 * start(), then feed stereo blocks that process() overwrites in place. A helper plays a constant
 * level and watches releasing() between blocks, which turns the looper's state into a list of
 * release times. Frame counts rest on a beat of 22050 frames.
 */
#include "Classes/effects/engine/SBTransientLooper.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBTransientLooperTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    // Declared after engine because its initialiser reads engine.info; members are built in
    // declaration order.
    std::unique_ptr<SBTransientLooper> reactor = std::make_unique<SBTransientLooper>(engine.info);

    // Runs blocks of 64 frames of `level`, a tick every 192 frames; answers the frames (from the
    // first) of the blocks in which a release began: one for each hold.
    std::vector<std::size_t> releases(float level, std::size_t frames) {
        std::vector<std::size_t> at;
        std::vector<float> left(64, level), right(64, level);
        // Starting from the current state keeps a release already under way from being counted as
        // a new one.
        bool was = reactor->releasing();
        for (std::size_t done = 0; done < frames; done += 64) {
            if (done % 192 == 0) reactor->controlTick();
            // process() writes its result into these buffers, so they are refilled before each
            // block; otherwise the looper would be fed its own output.
            std::fill(left.begin(), left.end(), level);
            std::fill(right.begin(), right.end(), level);
            reactor->process(left.data(), right.data(), 64);
            if (reactor->releasing() && !was) at.push_back(done);
            was = reactor->releasing();
        }
        return at;
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        reactor->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBTransientLooperTest, HoldLengthsTextsAndRenames) {
    EXPECT_STREQ(reactor->displayName(), "TransientLooper");
    EXPECT_DOUBLE_EQ(reactor->holdFramesFor(0.0f), 4.0 * 22050.0);  // a bar
    EXPECT_DOUBLE_EQ(reactor->holdFramesFor(1.0f), 0.25 * 22050.0);
    reactor->setOption(1, 2);  // free
    EXPECT_NEAR(reactor->holdFramesFor(0.5f), 22932.0, 0.01);
    EXPECT_EQ(text(1, 0.5f), "505 ms");
    reactor->setOption(2, 1);
    char name[32] = "";
    reactor->parameterName(2, name, sizeof name);
    EXPECT_STREQ(name, "Mix");
    reactor->parameterName(3, name, sizeof name);
    EXPECT_STREQ(name, "Intensity");
    EXPECT_FLOAT_EQ(reactor->value(2), 0.0f);  // renamed, not changed
    // 4 is past the last choice and is stored as 1, which also turns parameter 0 into a switch
    // named "Active".
    reactor->setOption(0, 4);
    EXPECT_EQ(reactor->getOption(0), 1);
    reactor->parameterName(0, name, sizeof name);
    EXPECT_STREQ(name, "Active");
    EXPECT_EQ(text(0, 0.7f), "On");
}

TEST_F(SBTransientLooperTest, ACrossfadeRisesOver600FramesAndFallsOver1200) {
    reactor->setParameter(0, 0.1f);
    reactor->setParameter(1, 0.0f);  // a bar
    reactor->start();
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    int rising = 0;
    // The cap of 100 blocks ends the loop with a failed count if the mix never reaches 1.
    while (reactor->mix() < 1.0 && rising < 100) {
        reactor->process(left.data(), right.data(), 64);
        ++rising;
    }
    // 600 frames end inside the tenth block of 64, and the mix is read only between blocks, so the
    // division rounds up: 663 / 64 = 10.
    EXPECT_EQ(rising, (600 + 63) / 64);
    // The release starts early enough for its 1200 frames to end with the bar: 88200 - 1200 =
    // 87000.
    EXPECT_EQ(reactor->releasePoint(), static_cast<std::int32_t>(4 * 22050 - 1200));
}

TEST_F(SBTransientLooperTest, ASteadySignalRetriggersRightAfterEachHold) {
    // Threshold 0.1, holds of a quarter beat: a steady level above it holds, releases and holds
    // again at once, one hold every quarter beat or so.
    reactor->setParameter(0, 0.1f);
    reactor->setParameter(1, 1.0f);
    reactor->start();
    const std::vector<std::size_t> at = releases(0.5f, 44100);
    ASSERT_GE(at.size(), 6u);
    // The spacing is 5512.5 frames. Each release is dated by the start of its block, which can
    // shift it by up to 64 frames, so a difference of two dates gets a tolerance of 128.
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(static_cast<double>(at[k] - at[k - 1]), 22050.0 / 4.0, 128.0) << k;
    // Below the threshold: no hold.
    reactor = std::make_unique<SBTransientLooper>(engine.info);
    reactor->setParameter(0, 0.9f);
    reactor->start();
    EXPECT_TRUE(releases(0.5f, 22050).empty());
    EXPECT_FALSE(reactor->holding());
}

TEST_F(SBTransientLooperTest, EveryEngineRendersFinite) {
    for (const std::int32_t engineOption : {0, 1, 2}) {
        reactor = std::make_unique<SBTransientLooper>(engine.info);
        reactor->setOption(2, engineOption);
        reactor->setParameter(0, 0.2f);
        reactor->setParameter(2, 0.7f);
        reactor->setParameter(3, 0.3f);
        reactor->start();
        // 44032 is 688 blocks of 64, so the loop below needs no shorter last block.
        std::vector<float> left = SignalProbe::noise(44032, 3, 0.5f), right = SignalProbe::noise(44032, 4, 0.5f);
        for (std::size_t done = 0; done < left.size(); done += 64) {
            if (done % 192 == 0) reactor->controlTick();
            reactor->process(left.data() + done, right.data() + done, 64);
        }
        EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right)) << engineOption;
        EXPECT_LT(SignalProbe::peak(left), 4.0) << engineOption;
    }
}
