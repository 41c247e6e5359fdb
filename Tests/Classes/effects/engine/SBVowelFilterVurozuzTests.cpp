/*
 * Checks a vowel filter that blends the formants of two chosen vowels and runs audio through one
 * of several filter types. Parameters 0 and 1 pick the vowels, parameter 2 the mix between them
 * and parameter 3 the resonance. A new mix takes effect gradually over control ticks, so tests
 * that read formants or the comb delay call settle() first, and run() ticks before each block
 * while rendering.
 */
#include "Classes/effects/engine/SBVowelFilterVurozuz.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBVowelFilterTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBVowelFilterVurozuz vowel{engine.info};

    // A full mix change needs six ticks to land, so eight are enough for a change of the mix to
    // finish.
    void settle() {
        for (int tick = 0; tick < 8; ++tick) vowel.controlTick();
    }
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            vowel.controlTick();
            // The last block may be shorter: 44100 frames are 220 blocks of 200 and one of 100.
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            vowel.process(left.data() + done, right.data() + done, n);
        }
    }
};

}  // namespace

TEST_F(SBVowelFilterTest, NamesParametersOptionsAndLabels) {
    EXPECT_STREQ(vowel.displayName(), "Vowelfilter");
    EXPECT_EQ(vowel.typeId(), 18);
    const char* names[] = {"Vowel A", "Vowel B", "Vowel Mix", "Resonance"};
    const float defaults[] = {0.1099f, 1.0f, 0.7299f, 1.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        vowel.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(vowel.parameterDefault(i), defaults[i]);
    }
    std::vector<std::string> modes, labels;
    vowel.optionText(0, modes);
    vowel.parameterLabels(1, labels);
    EXPECT_EQ(modes, (std::vector<std::string>{"Highpass", "Lowpass", "Bandpass", "Comp"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"U", "O", "A:", "A", "OE", "UE", "AE", "E", "I"}));
    // Vowel parameters move in nine steps, one for each label; the mix reports 0 because it is
    // continuous.
    EXPECT_EQ(vowel.parameterStepCount(0), 9.0f);
    EXPECT_EQ(vowel.parameterStepCount(2), 0.0f);
    EXPECT_EQ(vowel.parameterFlag(2), 1);
    EXPECT_EQ(vowel.parameterFlag(0), 0);
    char text[16];
    vowel.parameterText(0, text, sizeof text, 0.1099f);
    EXPECT_STREQ(text, "O");
}

TEST_F(SBVowelFilterTest, ParametersChooseVowelsByNearestStep) {
    EXPECT_EQ(SBVowelFilterVurozuz::vowelIndex(0.1099f), 1);  // trunc(0.879 + 0.5)
    // 0.06 * 8 + 0.5 = 0.98, which truncates to 0: just short of the switch to vowel 1 at 0.0625.
    EXPECT_EQ(SBVowelFilterVurozuz::vowelIndex(0.06f), 0);
    EXPECT_EQ(SBVowelFilterVurozuz::vowelIndex(1.0f), 8);
    EXPECT_EQ(SBVowelFilterVurozuz::formant1(1), 500.0f);
    EXPECT_EQ(SBVowelFilterVurozuz::formant2(1), 1000.0f);
}

TEST_F(SBVowelFilterTest, TheMixMovesTheFormantsFromVowelAToVowelB) {
    vowel.setParameter(0, 0.0f);  // "U": 320, 800 Hz
    vowel.setParameter(1, 1.0f);  // "I": 3200, 320 Hz
    // Each formant moves linearly by itself: halfway, f1 is (320 + 3200) / 2 = 1760 and f2 is (800
    // + 320) / 2 = 560. At mix 1, f1 lies above f2, so nothing may rely on their order.
    for (const auto& [mix, f1, f2] : {std::tuple{0.0f, 320.0f, 800.0f}, std::tuple{1.0f, 3200.0f, 320.0f},
                                      std::tuple{0.5f, 1760.0f, 560.0f}}) {
        vowel.setParameter(2, mix);
        settle();
        EXPECT_FLOAT_EQ(vowel.f1(), f1) << mix;
        EXPECT_FLOAT_EQ(vowel.f2(), f2) << mix;
    }
}

TEST_F(SBVowelFilterTest, AMixChangeGlidesForFiveTicksAndLandsOnTheSixth) {
    vowel.setParameter(2, 0.0f);
    // The mix has to rest at 0 first, as the glide from the default 0.7299 would otherwise blur
    // the positions recorded below.
    settle();
    vowel.setParameter(2, 1.0f);
    std::vector<float> positions;
    for (int tick = 0; tick < 6; ++tick) {
        vowel.controlTick();
        positions.push_back(vowel.mixPosition());
    }
    const float step = 1.0f / (24.0f * engine.info.controlPeriodsPerMillisecond());  // 5.292 ticks at 44.1 kHz
    // Each tick adds about 0.189, so the fifth reaches 0.945; a sixth full step would overshoot,
    // and the position stops at exactly 1.
    for (int tick = 0; tick < 5; ++tick) EXPECT_NEAR(positions[tick], step * static_cast<float>(tick + 1), 1e-5) << tick;
    EXPECT_EQ(positions[5], 1.0f);
}

TEST_F(SBVowelFilterTest, TheCombOptionStoresModeFourAndOutOfRangeTypesAreClamped) {
    // The fourth choice has index 3 but is stored as 4, so getOption() does not return the index
    // that was set. Setting the stored value again must leave it unchanged.
    vowel.setOption(0, 3);
    EXPECT_EQ(vowel.getOption(0), 4);
    vowel.setOption(0, 4);
    EXPECT_EQ(vowel.getOption(0), 4);
    vowel.setOption(0, 17);
    EXPECT_EQ(vowel.getOption(0), 4);
    vowel.setOption(0, -3);
    EXPECT_EQ(vowel.getOption(0), 0);
}

TEST_F(SBVowelFilterTest, FullResonanceSetsTheRowsAndTheCombFeedback) {
    vowel.setParameter(3, 1.0f);
    EXPECT_FLOAT_EQ(vowel.rowPosition(SBVowelFilterVurozuz::stateVariable), 9.6f);
    EXPECT_FLOAT_EQ(vowel.rowPosition(SBVowelFilterVurozuz::stackedBandPass), 8.0f);
    EXPECT_EQ(vowel.combFeedback(), -1.0f);
    vowel.setOption(0, 3);
    vowel.setParameter(0, 0.0f);
    vowel.setParameter(2, 0.0f);
    settle();
    // The delay is 500 / f1 milliseconds, half a period of the formant. With negative feedback a
    // comb resonates where its delay is half a period, so this puts its lowest peak at 320 Hz.
    EXPECT_NEAR(vowel.combDelay(0), 500.0 / 320.0 * 44.1, 1e-3);  // 68.9 frames for 320 Hz
}

TEST_F(SBVowelFilterTest, EveryModeRendersNoiseFiniteAndBounded) {
    for (const std::int32_t type : {0, 1, 2, 3}) {
        vowel.setOption(0, type);
        std::vector<float> left = SignalProbe::noise(44100, 31, 1.0f), right = SignalProbe::noise(44100, 32, 1.0f);
        run(left, right);
        for (const std::vector<float>* side : {&left, &right}) {
            EXPECT_TRUE(SignalProbe::allFinite(*side)) << type;
            EXPECT_FALSE(SignalProbe::anyDenormal(*side)) << type;
        }
        // Silence follows the noise without a reset, so the filter's state decays towards zero,
        // which is where denormal numbers would appear.
        std::vector<float> silence(44100, 0.0f), silenceRight(44100, 0.0f);
        run(silence, silenceRight);
        EXPECT_FALSE(SignalProbe::anyDenormal(silence)) << type;
    }
}

TEST_F(SBVowelFilterTest, TheFormantsShapeTheSpectrum) {
    // Vowel "U" (320 and 800 Hz) band-passes: its formants come through far louder than 3 kHz.
    vowel.setOption(0, 1);
    vowel.setParameter(0, 0.0f);
    // With "U" on both sides the mix no longer affects the formants.
    vowel.setParameter(1, 0.0f);
    vowel.setParameter(3, 0.8f);
    settle();
    const auto gainAt = [&](double hz) {
        std::vector<float> left = SignalProbe::sine(hz, 44100, 0.1f), right = left;
        run(left, right);
        // Measures the second half of the render only, once the filter's onset has died away.
        return SignalProbe::toDb(SignalProbe::toneAmplitude(left, hz, 22050, 22050) / 0.1);
    };
    // 12 dB is a factor of about four in amplitude.
    EXPECT_GT(gainAt(320.0) - gainAt(3000.0), 12.0);
    EXPECT_GT(gainAt(800.0) - gainAt(3000.0), 12.0);
}
