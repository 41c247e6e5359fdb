/*
 * Checks what the effect base class supplies when a derived class overrides nothing: names,
 * defaults, neutral answers and the wet and dry gains. A small derived effect then shows that
 * refreshing sends the stored values through the overridden setParameter(), which is how
 * coefficients get recomputed.
 */
#include "Classes/effects/engine/SBEffect.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// An effect whose setParameter derives a coefficient, as most effects do.
class CoefficientEffect : public SBEffect {
public:
    explicit CoefficientEffect(SBSystemInfo& timing) : SBEffect(9, 3, timing) {}
    void setParameter(std::uint32_t index, float value) override {
        // The base stores the value, and refreshParameters() later resends what is stored; without
        // this call a refresh would not see the new setting.
        SBEffect::setParameter(index, value);
        // Doubling is exact in binary floating point, so 0.1f gives precisely 0.2f and the pairs
        // can be compared with ==.
        recomputed.emplace_back(index, value * 2.0f);
    }
    std::vector<std::pair<std::uint32_t, float>> recomputed;
};

std::string nameOf(const SBEffect& effect, std::uint32_t index) {
    // Not initialised, so this relies on parameterName() writing a terminated string for each
    // index, even one past the last parameter.
    char buffer[SBEffect::kParameterNameSize];
    effect.parameterName(index, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

TEST(SBEffectTest, AFreshModulatorHasTheBaseNamesAndDefaults) {
    qbtest::EngineTiming t;
    const SBEffect effect(0, 2, t.info);
    EXPECT_STREQ(effect.displayName(), "SBEffect unspecified");
    EXPECT_EQ(nameOf(effect, 0), "no name set");
    // The effect has two parameters, so index 2 is the first one past them and gets the other
    // name.
    EXPECT_EQ(nameOf(effect, 2), "unused");
    EXPECT_EQ(effect.parameterDefault(0), 0.5f);
    EXPECT_EQ(effect.parameterDefault(5), 0.0f);
    // Construction does not apply the default of 0.5; the stored value stays 0 until
    // setParameter() is called.
    EXPECT_EQ(effect.value(1), 0.0f);
    EXPECT_EQ(effect.mix(), 0.5f);
    EXPECT_EQ(effect.wetGain(), 0.70710677f);
    EXPECT_EQ(effect.dryGain(), 0.70710677f);
}

TEST(SBEffectTest, DefaultOperationsAnswerTheirNeutralValues) {
    qbtest::EngineTiming t;
    SBEffect effect(4, 4, t.info);
    EXPECT_EQ(effect.start(), 1);
    EXPECT_EQ(effect.effectFlag(), 0);
    EXPECT_EQ(effect.getOption(0), 0);
    EXPECT_EQ(effect.parameterFlag(0), 0);
    EXPECT_EQ(effect.parameterStepCount(0), 0.0f);
    // Passed to both calls without clearing, so an entry added by either of them would show.
    std::vector<std::string> texts;
    effect.optionText(0, texts);
    effect.parameterLabels(0, texts);
    EXPECT_TRUE(texts.empty());
    char text[32];
    effect.parameterText(0, text, sizeof text, 0.25f);
    EXPECT_STREQ(text, "0.250000");
    effect.setParameter(7, 1.0f);  // past the parameters: ignored
    effect.setParameter(3, 0.75f);
    EXPECT_EQ(effect.value(3), 0.75f);
}

TEST(SBEffectTest, WetDryGainsAreEqualPower) {
    qbtest::EngineTiming t;
    SBEffect effect(1, 4, t.info);
    // The squares of the two gains add up to 1 at each tested mix: 0 + 1 at the ends and 0.5 + 0.5
    // in the middle, where each gain is the root of 0.5.
    effect.setWetDry(0.0f);
    EXPECT_EQ(effect.wetGain(), 0.0f);
    EXPECT_EQ(effect.dryGain(), 1.0f);
    effect.setWetDry(1.0f);
    EXPECT_EQ(effect.wetGain(), 1.0f);
    EXPECT_EQ(effect.dryGain(), 0.0f);
    effect.setWetDry(0.5f);
    EXPECT_EQ(effect.wetGain(), 0.70710677f);
    EXPECT_EQ(effect.dryGain(), 0.70710677f);
    EXPECT_EQ(effect.mix(), 0.5f);
}

TEST(SBEffectTest, RefreshParametersResendsEveryValueInIndexOrder) {
    qbtest::EngineTiming t;
    CoefficientEffect effect(t.info);
    effect.setParameter(0, 0.1f);
    effect.setParameter(2, 0.3f);
    // Drops the two entries recorded by the calls above, leaving just what the refresh sends.
    effect.recomputed.clear();
    effect.refreshParameters(42);
    EXPECT_EQ(effect.refreshTag(), 42);
    // Parameter 1 was never set and is still sent, with its stored 0; the others arrive doubled by
    // the override.
    const std::vector<std::pair<std::uint32_t, float>> expected = {{0, 0.2f}, {1, 0.0f}, {2, 0.6f}};
    EXPECT_EQ(effect.recomputed, expected);
}
