/*
 * Checks the pattern delay, which reads a ring buffer through eight taps whose timing, level and
 * pitch movement depend on the chosen pattern. The early tests compare texts, delay times and tap
 * gains as plain numbers, and the later ones run impulses and noise through the effect. A changed
 * delay time glides over control ticks, so tests that need a settled delay set their parameters
 * first and call start() afterwards. The ring covers sixteen beats and has to follow a tempo
 * change without allocating.
 */
#include "Classes/effects/engine/SBPatternDelay.h"

#include "EngineTiming.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBPatternDelayTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    // Later tests change the tempo on engine.info and see it in this object's texts, so engine
    // must be built first and outlive it.
    SBPatternDelay delay{engine.info};

    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        delay.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            delay.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            delay.process(left.data() + done, right.data() + done, n);
        }
    }
};

}  // namespace

TEST_F(SBPatternDelayTest, NamesAndTheStartingValues) {
    EXPECT_STREQ(delay.displayName(), "test");
    EXPECT_EQ(delay.typeId(), 20);
    EXPECT_EQ(delay.effectFlag(), 0);
    // Sixteen beats of 22050 frames make 352800, and the ring holds one frame more than that.
    EXPECT_EQ(delay.ringLength(), 352800u);
    EXPECT_EQ(delay.ringSize(), 352801u);
    EXPECT_EQ(delay.delayFrames(0.3f), 11025.0f);
    EXPECT_EQ(text(0, 0.3f), "1\\8");
    // 0.27 x 15 is about 4, and the text counts from one, so pattern index 4 shows as 5.
    EXPECT_EQ(text(1, 0.27f), "5  ");
    std::vector<std::string> modes, morph, thinning, none;
    delay.optionText(0, modes);
    delay.optionText(1, morph);
    delay.optionText(2, none);
    delay.optionText(3, thinning);
    EXPECT_EQ(modes, (std::vector<std::string>{"Sync", "Sync TP", "Free"}));
    EXPECT_EQ(morph, (std::vector<std::string>{"Off", "Fade"}));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(thinning, (std::vector<std::string>{"Off", "2nd", "3rd"}));
}

TEST_F(SBPatternDelayTest, FreeTimesAndTheirTexts) {
    delay.setOption(0, 2);
    struct Case {
        float x;
        float frames;
        const char* text;
    };
    // In free mode the delay is (1 - x) beats plus 64 frames: x = 0.5 gives 11025 + 64 = 11089.
    // The text adds 1 ms instead, so the shortest time reads 1.00 ms although 64 frames last about
    // 1.45 ms.
    for (const Case c : {Case{0.0f, 22114.0f, "501 ms"}, Case{0.5f, 11089.0f, "251 ms"}, Case{1.0f, 64.0f, "1.00 ms"}}) {
        EXPECT_EQ(delay.delayFrames(c.x), c.frames) << c.x;
        EXPECT_EQ(text(0, c.x), c.text) << c.x;
    }
    engine.info.setTempo(30.0);  // two seconds a beat
    EXPECT_EQ(text(0, 0.0f), "2.00 s");
    delay.setOption(0, 5);
    EXPECT_EQ(text(0, 0.0f), ".");
}

TEST_F(SBPatternDelayTest, PatternTextsWithAndWithoutTheMorph) {
    EXPECT_EQ(text(1, 1.0f), "16  ");
    delay.setOption(1, 3);
    EXPECT_EQ(delay.getOption(1), 1);
    EXPECT_EQ(text(1, 1.0f), "16.50  ");
}

TEST_F(SBPatternDelayTest, TapGainsFallByTheDecayAndThinOut) {
    const auto gains = SBPatternDelay::tapGains(0.8f, 0);
    // These values fit (1 - 0.66 x (1 - decay) x i)^2. At decay 0.8 the step is 0.132, so tap 2
    // gets 0.736^2 = 0.5417.
    const float expected[8] = {1.0f, 0.7534f, 0.5417f, 0.3648f, 0.2228f, 0.1156f, 0.0433f, 0.0058f};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(gains[i], expected[i], 1e-4) << i;
    for (const float g : SBPatternDelay::tapGains(1.0f, 0)) EXPECT_EQ(g, 1.0f);
    const auto none = SBPatternDelay::tapGains(0.0f, 0);
    EXPECT_NEAR(none[1], 0.1156f, 1e-4);
    // At decay 0 the base for tap 2 is 1 - 1.32, already below zero. It has to be held at zero
    // before squaring, or the later taps would grow louder again.
    for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(none[i], 0.0f) << i;
    const auto second = SBPatternDelay::tapGains(1.0f, 1), third = SBPatternDelay::tapGains(1.0f, 2);
    for (std::size_t i = 0; i < 8; ++i) {
        // "2nd" mutes the odd tap indices and "3rd" mutes 3 and 6. Tap 0 stays in both.
        EXPECT_EQ(second[i], i % 2 == 1 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(third[i], i == 3 || i == 6 ? 0.0f : 1.0f) << i;
    }
}

TEST_F(SBPatternDelayTest, ADelayChangeGlidesOver44Ticks) {
    delay.start();
    delay.setParameter(0, 0.5f);  // "1\16"
    ASSERT_EQ(delay.delayFrames(0.5f), 5512.0f);
    int ticks = 0;
    // The loop ends on exact equality, so the glide must land on 5512 itself. The limit of 1000
    // ticks keeps a glide that misses it from hanging the test. 44 ticks of 200 frames last about
    // 0.2 seconds.
    while (delay.glideCurrent() != 5512.0f && ticks < 1000) {
        delay.controlTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 44);
}

TEST_F(SBPatternDelayTest, PatternFourWithoutTranspositionEchoesAtEachMultipleOfTheDelay) {
    delay.setOption(0, 2);
    delay.setParameter(0, 1.0f);  // 64 frames
    delay.setParameter(1, 4.0f / 15.0f);
    delay.setParameter(2, 0.0f);  // Amount 0: every head stands still
    delay.setParameter(3, 1.0f);  // every tap at full level
    // The run below has just 10 ticks, too few for a 44-tick glide to finish, so the delay must
    // already stand at 64 frames when it begins.
    delay.start();
    constexpr std::size_t kAt = 1000;
    std::vector<float> left = SignalProbe::impulse(2000, kAt), right = left;
    run(left, right);
    for (std::size_t k = 1; k <= 8; ++k) EXPECT_NEAR(left[kAt + 64 * k], 1.0f, 0.02f) << k;
    double elsewhere = 0.0;
    // Skips the eight echo positions, 1064 to 1512 in steps of 64, and takes the largest sample
    // elsewhere. Frame 1000 counts as elsewhere, so the dry impulse must not appear in the output.
    // Testing i < kAt + 64 first also keeps the unsigned i - kAt from wrapping.
    for (std::size_t i = 0; i < left.size(); ++i)
        if (i < kAt + 64 || i > kAt + 8 * 64 || (i - kAt) % 64 != 0) elsewhere = std::max(elsewhere, std::fabs(static_cast<double>(left[i])));
    EXPECT_LT(elsewhere, 1e-6);
    EXPECT_EQ(left, right);
}

TEST_F(SBPatternDelayTest, EveryPatternStaysFiniteAndBounded) {
    for (std::size_t pattern = 0; pattern < 16; ++pattern) {
        delay.setParameter(1, static_cast<float>(pattern) / 15.0f);
        // Odd patterns run with the morph on and even ones with it off, so both paths are covered
        // in one sweep.
        delay.setOption(1, static_cast<std::int32_t>(pattern % 2));
        delay.setParameter(3, 0.8f);
        delay.start();
        std::vector<float> left = SignalProbe::noise(30000, 40 + static_cast<std::uint32_t>(pattern), 0.5f), right = left;
        run(left, right);
        ASSERT_TRUE(SignalProbe::allFinite(left)) << pattern;
        EXPECT_LT(SignalProbe::peak(left), 4.0) << pattern;
    }
}

TEST_F(SBPatternDelayTest, ASlowTempoNeedsNoNewMemory) {
    engine.info.setTempo(45.0);
    const platform::rt::AudioThreadScope audioThread;
    // Counting starts here, after setTempo(), so it covers bpmChanged() alone. The ring must grow
    // to 16 x 58800 = 940800 frames inside memory it already holds.
    const qbtest::AllocationCounter allocations;
    delay.bpmChanged(45.0);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(delay.ringLength(), 940800u);
}
