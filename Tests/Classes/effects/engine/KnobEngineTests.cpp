/*
 * Drives the effect engine as a host would: it changes settings or the knob, starts the effect and
 * feeds it sub-blocks of up to 64 frames. While the effect runs, the fade moves at control ticks,
 * 200 frames apart, so the tests count frames to know how many ticks have passed, and the gains
 * glide towards targets set at a tick. The curve and type tables are checked through static
 * functions. Exact float comparisons hold because the expected values repeat the engine's
 * rounding.
 */
#include "Classes/effects/engine/KnobEngine.h"

#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using qbtest::SignalProbe;
using S = SBKnobSettings;

namespace {

class KnobEngineTest : public ::testing::Test {
protected:
    KnobEngineTest() { EXPECT_TRUE(engine.setupEngine(timing.info, 24)); }

    void setKnob(float value) {
        // The engine holds a reference to knob, so the new value is written first and knobChanged
        // then works from it.
        knob = value;
        engine.knobChanged();
    }
    // Runs `frames` frames of `input` on both channels through the engine in 64-frame sub-blocks.
    std::vector<float> run(std::vector<float> input) {
        // input is the function's own copy, processed in place and returned as the left channel;
        // the right channel is dropped.
        std::vector<float> right = input;
        for (std::size_t done = 0; done < input.size(); done += 64) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, input.size() - done));
            // Asked again for each sub-block, since a tick inside processBlock can end the effect;
            // the frames after that stay as they were.
            if (engine.isActive()) engine.processBlock(input.data() + done, right.data() + done, n);
        }
        return input;
    }

    qbtest::EngineTiming timing;
    SBKnobSettings settings;
    float knob = 0.0f;
    KnobEngine engine{settings, knob};
    // 100 times the length of a 200-frame control period in seconds, 0.4535. The brackets matter:
    // another grouping could round differently and break the exact comparisons.
    const float fadeStep = 100.0f * ((1.0f / 44100.0f) * 200.0f);
};

struct CurveCase {
    float knob;
    std::array<float, 20> curves;
};

class KnobEngineCurveTest : public ::testing::TestWithParam<CurveCase> {};

}  // namespace

// curvesFor gives the values of twenty curves for one knob position. At 0.25, for example, curve 1
// is the square, 0.0625, and curve 2 its mirror, 1 - 0.75 * 0.75 = 0.4375, while curve 3 is still
// 0 because it rises only above 0.25.
TEST_P(KnobEngineCurveTest, CurvesAtTheEdgesOfTheirQuarters) {
    const CurveCase& c = GetParam();
    const std::array<float, 20> curves = KnobEngine::curvesFor(c.knob);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(curves[i], c.curves[i]) << "curve " << i << " at " << c.knob;
}

// A quarter's edge belongs to the quarter below it: x times 3.9999999999 stays under the next integer.
INSTANTIATE_TEST_SUITE_P(
    Table, KnobEngineCurveTest,
    ::testing::Values(
        CurveCase{0.0f, {}},
        CurveCase{0.25f, {0.25f, 0.0625f, 0.4375f, 0, 0, 0, 0, 0, 1, 0.5f, 0.25f * 1.3333334f, 0.5f, 0.5f, 0, 0, 0.5f,
                          0.5f, 0.33333334f, 0.25f, 0.25f}},
        CurveCase{0.3f, {0.3f, 0.3f * 0.3f, static_cast<float>(1.0 - (1.0 - double(0.3f)) * (1.0 - double(0.3f))),
                         (0.3f - 0.25f) * 1.3333f, 0, 0, 0, 4 * (0.3f - 0.25f), 1, 2 * 0.3f, 0.3f * 1.3333334f, 0.5f,
                         2 * 0.3f, 4 * (0.3f - 0.25f), 4 * (0.3f - 0.25f), 2 * 0.3f, 0.5f, 0.33333334f, 0.25f, 0.25f}},
        CurveCase{0.5f, {0.5f, 0.25f, 0.75f, 0.25f * 1.3333f, 0, 0, 0, 1, 1, 1, 0.5f * 1.3333334f, 0.5f, 1, 1, 1, 1, 0.5f,
                         2 * 0.33333334f, 0.5f, 0.5f}},
        CurveCase{0.6f, {0.6f, 0.6f * 0.6f, static_cast<float>(1.0 - (1.0 - double(0.6f)) * (1.0 - double(0.6f))),
                         (0.6f - 0.25f) * 1.3333f, 2 * (0.6f - 0.5f), 0, 4 * (0.6f - 0.5f), 1, 1, 1, 0.6f * 1.3333334f,
                         0.5f, 1 - 2 * (0.6f - 0.5f), 1 - 4 * (0.6f - 0.5f), 1 - 2 * (0.6f - 0.5f), 1 - 4 * (0.6f - 0.5f),
                         0.5f, 2 * 0.33333334f, 0.5f, 0.625f}},
        CurveCase{0.75f, {0.75f, 0.5625f, 0.9375f, 0.5f * 1.3333f, 0.5f, 0, 1, 1, 1, 1, 0.75f * 1.3333334f, 0.5f, 0.5f, 0,
                          0.5f, 0, 1, 2 * 0.33333334f, 0.75f, 0.75f}},
        CurveCase{0.8f, {0.8f, 0.8f * 0.8f, static_cast<float>(1.0 - (1.0 - double(0.8f)) * (1.0 - double(0.8f))),
                         (0.8f - 0.25f) * 1.3333f, 2 * (0.8f - 0.5f), 4 * (0.8f - 0.75f), 1, 1, 1, 1, 1,
                         0.5f + 2 * (0.8f - 0.75f), 1 - 2 * (0.8f - 0.5f), 0, 1 - 2 * (0.8f - 0.5f), 0, 1,
                         2 * 0.33333334f, 0.75f, 0.75f}},
        CurveCase{1.0f, {1, 1, 1, 0.75f * 1.3333f, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 3 * 0.33333334f, 1, 1}}));

TEST(KnobEngineTypeTest, TypeTableAndFactory) {
    EXPECT_STREQ(KnobEngine::typeName(0), "Classic Filter");
    EXPECT_STREQ(KnobEngine::typeName(24), "Filter");
    EXPECT_STREQ(KnobEngine::typeName(27), "Flanger");
    EXPECT_STREQ(KnobEngine::typeName(28), "undefined");
    EXPECT_EQ(KnobEngine::parametersSentAtStart(0), 3);
    EXPECT_EQ(KnobEngine::parametersSentAtStart(17), 4);
    EXPECT_EQ(KnobEngine::parametersSentAtStart(-1), 0);
    qbtest::EngineTiming timing;
    // Having a name is not enough: id 0 is in the name table, yet the factory gives null for it,
    // as it does for -1 and 28 outside the table.
    for (const std::int32_t id : {0, 6, 10, 15, -1, 28})  // no class
        EXPECT_EQ(KnobEngine::createEffect(id, timing.info), nullptr) << id;
    const auto filter = KnobEngine::createEffect(24, timing.info);
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(filter->displayName(), "Multi_Mode_Filter");
    SBKnobSettings settings;
    float knob = 0.0f;
    // The replacement of a negative id belongs to setupEngine; createEffect itself returned null
    // for -1 above.
    KnobEngine negative(settings, knob);
    ASSERT_TRUE(negative.setupEngine(timing.info, -5));  // a negative id stands for 17
    EXPECT_EQ(negative.effect().typeId(), 17);
}

TEST_F(KnobEngineTest, FilterDefaults) {
    using A = std::array<float, S::kSettingCount>;
    // Starts from zeros, so an entry not set below is expected to be 0.
    A expected{};
    expected[S::kBase + 1] = 0.5f;  // the filter's own current values
    expected[S::kBase + 3] = 0.5f;
    expected[S::kBase + 4] = 1.0f;
    for (std::size_t i = 6; i <= 10; ++i) expected[i] = 0.5f;
    for (std::size_t i : {S::kLfo1Rate, S::kLfo1Amount, S::kEnvelopeAttack, S::kEnvelopeRelease, S::kEnvelopeAmount,
                          S::kLfo2Rate, S::kLfo2Amount})
        expected[i] = 0.5f;
    for (std::size_t j = 20; j <= 28; ++j) expected[j] = 0.5f;
    EXPECT_EQ(settings.settings, expected);
    EXPECT_EQ(settings.depths, (std::array<float, S::kDepthCount>{}));
    EXPECT_EQ(engine.quantise(), 0);
    EXPECT_EQ(engine.mixMode(), 1);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kLinkOption), 1);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kModeOption), 0);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(engine.parameterCurve(i), 0);
    EXPECT_FALSE(engine.isActive());
    EXPECT_EQ(engine.lfo1().rateMode(), 0);
}

TEST_F(KnobEngineTest, FadeInAndOutInControlPeriods) {
    engine.startEffect();
    EXPECT_TRUE(engine.isActive());
    EXPECT_EQ(engine.fadeLevel(), fadeStep);  // 0.4535 at 44.1 kHz
    EXPECT_EQ(engine.dryGain().current, 1.0);
    EXPECT_EQ(engine.wetGain().current, 0.0);
    run(std::vector<float>(64, 0.0f));  // the first sub-block begins with a tick
    EXPECT_EQ(engine.fadeLevel(), fadeStep + fadeStep);
    // The tick at frame 200 would take the level to 0.907 + 0.4535; it is cut to 1, and the step
    // becomes 0 as the fade-in is over.
    run(std::vector<float>(200, 0.0f));
    EXPECT_EQ(engine.fadeLevel(), 1.0f);
    EXPECT_EQ(engine.fadeStep(), 0.0f);

    engine.requestStop();
    EXPECT_EQ(engine.fadeStep(), -fadeStep);
    // 264 frames have run, so the next tick is due at frame 400, 136 frames on. The stop request
    // alone does not lower the level.
    run(std::vector<float>(136, 0.0f));  // up to the next tick
    EXPECT_EQ(engine.fadeLevel(), 1.0f);
    run(std::vector<float>(200, 0.0f));
    EXPECT_EQ(engine.fadeLevel(), 1.0f - fadeStep);  // 0.546
    run(std::vector<float>(200, 0.0f));
    EXPECT_EQ(engine.fadeLevel(), 1.0f - fadeStep - fadeStep);  // 0.093
    EXPECT_TRUE(engine.isActive());
    // Noise is used here because silence would look unchanged even if the effect had still
    // processed it.
    const std::vector<float> input = SignalProbe::noise(200, 4);
    const std::vector<float> out = run(input);
    EXPECT_FALSE(engine.isActive());  // the tick that falls below 0 stops the effect
    EXPECT_EQ(engine.fadeLevel(), 0.0f);
    EXPECT_EQ(out, input);  // and the rest of the block passes unchanged
}

TEST_F(KnobEngineTest, MixShaping) {
    struct Case {
        float parameter;
        float mix;
    };
    // The values fit 2 * p * p up to one half and 1 - 2 * (1 - p) * (1 - p) above it: 0.25 gives
    // 0.125 and 0.75 gives 0.875.
    for (const Case c : {Case{0.25f, 0.125f}, Case{0.75f, 0.875f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}, Case{0.0f, 0.0f}}) {
        settings.settings[S::kBase + 4] = c.parameter;
        engine.startEffect();
        run(std::vector<float>(64, 0.0f));
        EXPECT_EQ(engine.mix(), c.mix) << c.parameter;
    }
}

TEST_F(KnobEngineTest, MixModesSetTheGainTargets) {
    struct Case {
        std::int32_t mode;
        float dry;
        float wet;
    };
    SBPreset preset;
    preset.typeId = 24;
    preset.base = {0.0f, 0.5f, 0.0f, 0.5f, 0.5f};  // mix 0.5
    // For a mix m of 0.5, mode 0 is linear (1 - m and m) and mode 1 takes the square roots of
    // both. Mode 2 holds the dry gain at 1, mode 3 the wet gain, and mode 4 drops the dry signal.
    for (const Case c : {Case{0, 0.5f, 0.5f}, Case{1, std::sqrt(0.5f), std::sqrt(0.5f)}, Case{2, 1.0f, 0.5f},
                         Case{3, 0.5f, 1.0f}, Case{4, 0.0f, 0.5f}}) {
        preset.mixMode = c.mode;
        engine.applyPreset(preset, false);
        engine.startEffect();
        // The targets also depend on the fade, so it must have reached 1 first: 0.4535 at the
        // start, 0.907 after one tick, 1 after two.
        run(std::vector<float>(464, 0.0f));  // three ticks: the fade is full
        EXPECT_EQ(engine.dryGain().target, c.dry) << c.mode;
        EXPECT_EQ(engine.wetGain().target, c.wet) << c.mode;
    }
    // Mode 1 at mix 1 and full fade: the wet signal alone; mode 2 keeps the dry signal.
    preset.base[4] = 1.0f;
    preset.mixMode = 1;
    engine.applyPreset(preset, false);
    engine.startEffect();
    run(std::vector<float>(464, 0.0f));
    EXPECT_EQ(engine.dryGain().target, 0.0);
    EXPECT_EQ(engine.wetGain().target, 1.0);
}

TEST_F(KnobEngineTest, WhileFadingTheDryGainMakesUp) {
    engine.startEffect();
    run(std::vector<float>(64, 0.0f));
    // About 0.907 after one tick. The dry target makes up what the fade leaves open, 0 + 1 * (1 -
    // 0.907) = 0.093, and the wet target is scaled to 0.907.
    const float f = fadeStep + fadeStep;
    const float dry = std::sqrt(1.0f - 1.0f);  // mix 1, mode 1
    EXPECT_EQ(engine.dryGain().target, dry + (1.0f - dry) * (1.0f - f));
    EXPECT_EQ(engine.wetGain().target, std::sqrt(1.0f) * f);
    // The glide spreads the way from 0 to the target over the 200 frames of a control period,
    // hence 1 / 200 = 0.005. The factor is a float widened to double, because a double 0.005
    // differs in its last digits and would fail the exact comparison.
    EXPECT_EQ(engine.wetGain().step, (engine.wetGain().target - 0.0) * static_cast<double>(0.005f));
}

TEST_F(KnobEngineTest, BypassPassesTheInputAfterOneGlide) {
    settings.settings[S::kBypass] = 0.6f;
    settings.settings[S::kBase + 0] = 0.2f;  // a high-pass that would change the noise
    engine.startEffect();
    const std::vector<float> input = SignalProbe::noise(1000, 5);
    const std::vector<float> out = run(input);
    // The first 200 frames are left out, as the gains are still gliding there; from then on the
    // output must equal the input exactly.
    for (std::size_t i = 200; i < out.size(); ++i) ASSERT_EQ(out[i], input[i]) << i;
}

// A curve amount a acts through the factor 2 * a - 1, so the default of 0.5 gives 0 and takes the
// knob out of the sum.
TEST_F(KnobEngineTest, AParameterWithoutCurveOrModulationIgnoresTheKnob) {
    settings.settings[S::kBase + 0] = 0.3f;
    engine.startEffect();
    for (const float k : {0.0f, 0.4f, 1.0f}) {
        setKnob(k);
        run(std::vector<float>(400, 0.0f));
        EXPECT_EQ(engine.effect().value(0), 0.3f);
    }
    // An amount of 1 gives the factor 1: knob 0.5 leads to 0.3 + 0.5 = 0.8, and knob 1 would lead
    // to 1.3.
    settings.settings[S::kCurveAmount + 0] = 1.0f;  // now the knob drives it: 0.3 + x
    setKnob(0.5f);
    run(std::vector<float>(200, 0.0f));
    EXPECT_EQ(engine.effect().value(0), 0.8f);
    setKnob(1.0f);
    run(std::vector<float>(200, 0.0f));
    EXPECT_EQ(engine.effect().value(0), 1.0f);  // clamped
}

TEST_F(KnobEngineTest, StartSendsTheComputedParametersToTheEffect) {
    settings.settings[S::kBase + 0] = 0.1f;
    settings.settings[S::kCurveAmount + 0] = 0.99f;
    settings.settings[S::kBase + 2] = 0.7f;
    knob = 0.5f;
    engine.knobChanged();
    engine.startEffect();
    // Read straight after startEffect, before a block has run: 0.1 + 0.5 * 0.98 = 0.59. The effect
    // must not have to wait for the first tick to get it.
    EXPECT_EQ(engine.parameterValue(0), 0.1f + 0.5f * (2.0f * 0.99f - 1.0f));
    EXPECT_EQ(engine.effect().value(0), engine.parameterValue(0));
    EXPECT_EQ(engine.effect().value(2), 0.7f);
}

TEST_F(KnobEngineTest, TheLfoModulatesADrivenParameter) {
    settings.depths[S::kLfo1Depth + 0] = 1.0f;
    settings.settings[S::kLfo1Rate] = 2.0f / 9.0f;  // a bar: a cycle of two bars
    settings.settings[S::kLfo1Amount] = 0.5f;
    engine.startEffect();
    float lowest = 1.0f, highest = 0.0f;
    // At 120 BPM two bars last 4 s or 176400 frames, which is 882 ticks, so 900 ticks cover a
    // whole cycle with its lowest and highest point.
    for (int tick = 0; tick < 900; ++tick) {
        run(std::vector<float>(200, 0.0f));
        lowest = std::min(lowest, engine.effect().value(0));
        highest = std::max(highest, engine.effect().value(0));
    }
    // The sine runs through 0..1, scaled by the amount 0.5.
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
    EXPECT_NEAR(highest, 0.5f, 1e-3f);
}
