/*
 * Runs one test body over low-pass and high-pass filters through their common base. For a knob
 * value it checks the cutoff that the filter reports and hands to its kit, and measures with
 * steady tones what passes and what is taken away. A last part renders the same noise fully wet
 * and fully dry to show that the mix value has no effect on these filters.
 */
#include "Classes/effects/ZPHighPassFilter.h"
#include "Classes/effects/ZPLowPassFilter.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

struct FilterCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    std::function<platform::Ref<ZPResonanceFilterFX>()> make;
    float knob;
    float cutoffHz;
    double passedHz;   // a tone the filter lets through at this knob
    double stoppedHz;  // a tone it takes away; 0: none (the open low-pass)
};

platform::Ref<ZPResonanceFilterFX> lowPass() { return platform::make<ZPLowPassFilter>(); }
platform::Ref<ZPResonanceFilterFX> highPass() { return platform::make<ZPHighPassFilter>(); }

// The level in dB of a tone of `hz` after the filter, once it settled.
double toneDb(ZPResonanceFilterFX& filter, double hz) {
    const std::vector<float> out = EffectRenderer(filter).renderMono(SignalProbe::sine(hz, 44100, 0.5f));
    // Only the second half of the one-second tone is measured. The tabled tones are even numbers
    // of Hz, so these 22050 frames hold whole cycles. Dividing by 0.5, the input's amplitude,
    // makes 0 dB mean unchanged.
    return SignalProbe::toDb(SignalProbe::toneAmplitude(out, hz, 22050, 22050) / 0.5);
}

class ZPResonanceFilterFXTest : public ::testing::TestWithParam<FilterCase> {};

}  // namespace

TEST_P(ZPResonanceFilterFXTest, TheKnobSetsTheCutoffAndTheWetDryChangesNothing) {
    const FilterCase& c = GetParam();
    auto filter = c.make();
    ASSERT_TRUE(filter->initWithFormat(kFormat, 512));
    filter->setParameterValue(c.knob);
    filter->setEnabled(true);
    EXPECT_FLOAT_EQ(filter->kitValue(), c.cutoffHz);
    EXPECT_FLOAT_EQ(filter->parameterValue(), c.knob);
    EXPECT_GT(toneDb(*filter, c.passedHz), -4.0);
    if (c.stoppedHz > 0.0) { EXPECT_LT(toneDb(*filter, c.stoppedHz), -20.0); }
    EXPECT_FLOAT_EQ(filter->kit()->parameter(ResonanceFilterKit::kCutoff), c.cutoffHz);
    EXPECT_FLOAT_EQ(filter->kit()->parameter(ResonanceFilterKit::kResonance), 3.0f);
    EXPECT_FLOAT_EQ(filter->kit()->parameter(ResonanceFilterKit::kSweepDepth), 3.0f);
    EXPECT_EQ(filter->kit()->lfoWaveform(), 3);

    // Two fresh filters of one knob, fully wet and fully dry, sound the same.
    auto wet = c.make();
    auto dry = c.make();
    for (auto* fx : {&wet, &dry}) {
        ASSERT_TRUE((*fx)->initWithFormat(kFormat, 512));
        (*fx)->setParameterValue(c.knob);
        (*fx)->setEnabled(true);
    }
    dry->setWetDryValue(0.0f);
    const std::vector<float> noise = SignalProbe::noise(8192, 6, 0.5f);
    EXPECT_EQ(EffectRenderer(*dry).renderMono(noise), EffectRenderer(*wet).renderMono(noise));
}

// The half-way rows fit a cubic law: 0.5 cubed is 1/8, which puts the low-pass at 19700 / 8 + 300
// = 2762.5 Hz and the high-pass at 11980 / 8 + 20 = 1517.5 Hz.
INSTANTIATE_TEST_SUITE_P(
    Table, ZPResonanceFilterFXTest,
    ::testing::Values(FilterCase{"LowPassOpen", lowPass, 0.0f, 20000.0f, 5000.0, 0.0},
                      FilterCase{"LowPassClosed", lowPass, 1.0f, 300.0f, 60.0, 5000.0},
                      FilterCase{"HighPassOpen", highPass, 0.0f, 20.0f, 100.0, 2.0},
                      FilterCase{"HighPassClosed", highPass, 1.0f, 12000.0f, 18000.0, 1000.0},
                      FilterCase{"LowPassHalf", lowPass, 0.5f, 19700.0f / 8.0f + 300.0f, 300.0, 12000.0},
                      FilterCase{"HighPassHalf", highPass, 0.5f, 11980.0f / 8.0f + 20.0f, 8000.0, 100.0}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });
