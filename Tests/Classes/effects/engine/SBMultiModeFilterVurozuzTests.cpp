/*
 * Checks the multi-mode filter at three levels: the values its knobs map to, the way a cutoff
 * change is spread over control ticks, and the measured frequency response of several modes.
 * configure() sets mode and knobs and then starts the filter, and gainDb() sends a sine through
 * run() and compares its level with the input. The modes fall into two families with different
 * cutoff mappings: direct ones, observed through leftFilter() and rightFilter(), and biquad ones,
 * observed through leftFrequency() and leftQ(). Linking the channels makes the left controls
 * govern both sides in either family.
 */
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBMultiModeFilterTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    // The first argument comes back as typeId(). engine has to be declared above this member,
    // because the filter is constructed from its info.
    SBMultiModeFilterVurozuz filter{24, engine.info};

    // Runs the filter as its knob engine does: a tick, then a control period of frames.
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            filter.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            filter.process(left.data() + done, right.data() + done, n);
        }
    }
    // Gain in dB at `hz` on both channels after a settling second.
    std::pair<double, double> gainDb(double hz) {
        std::vector<float> left = SignalProbe::sine(hz, 44100, 0.25f);
        std::vector<float> right = left;
        run(left, right);
        // Dividing by the input amplitude of 0.25 makes 0 dB mean an unchanged level. Reading
        // starts at frame 22050, so the filter's response to the sine's onset is left out.
        const auto db = [hz](const std::vector<float>& s) {
            return SignalProbe::toDb(SignalProbe::toneAmplitude(s, hz, 22050, 22050) / 0.25);
        };
        return {db(left), db(right)};
    }
    // start() comes last so that the smoothed cutoffs begin at the new knob values. A
    // setParameter() without it leaves the cutoff gliding over several ticks, which would blur a
    // response measurement.
    void configure(std::int32_t mode, float cutoffL, float resoL, float cutoffR, float resoR) {
        filter.setOption(0, mode);
        filter.setParameter(0, cutoffL);
        filter.setParameter(1, resoL);
        filter.setParameter(2, cutoffR);
        filter.setParameter(3, resoR);
        filter.start();
    }
};

}  // namespace

TEST_F(SBMultiModeFilterTest, NamesOptionsAndDefaults) {
    EXPECT_STREQ(filter.displayName(), "Multi_Mode_Filter");
    EXPECT_EQ(filter.typeId(), 24);
    EXPECT_EQ(filter.effectFlag(), 1);
    const char* names[] = {"Cutoff L", "Reso L", "Cutoff R", "Reso R"};
    const float defaults[] = {0.0f, 0.5f, 0.0f, 0.5f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        filter.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(filter.parameterDefault(i), defaults[i]);
        EXPECT_EQ(filter.value(i), defaults[i]);
    }
    std::vector<std::string> modes, links;
    filter.optionText(0, modes);
    filter.optionText(2, links);
    EXPECT_EQ(modes, (std::vector<std::string>{"Highpass", "Bandpass", "Lowpass", "Comb", "12dB LP", "12dB HP",
                                                "12dB BR", "12dB BP", "24dB LP", "24dB HP", "24dB BR", "24dB BP"}));
    EXPECT_EQ(links, (std::vector<std::string>{"Unlink", "Link"}));
    char text[16];
    filter.parameterText(1, text, sizeof text, 0.5f);
    EXPECT_STREQ(text, "50.00");
    EXPECT_EQ(filter.getOption(0), 0);
    EXPECT_EQ(filter.getOption(1), 0);
}

TEST_F(SBMultiModeFilterTest, OptionsAreClampedToTheirValues) {
    // Mode numbers are held to 0..11 for the twelve names, and the link option to 0..1. An index
    // with no option behind it is ignored on writing and reads as 0.
    filter.setOption(0, 15);
    EXPECT_EQ(filter.getOption(0), 11);
    filter.setOption(0, -3);
    EXPECT_EQ(filter.getOption(0), 0);
    filter.setOption(2, 3);
    EXPECT_EQ(filter.getOption(2), 1);
    filter.setOption(5, 1);  // no such option
    EXPECT_EQ(filter.getOption(5), 0);
}

TEST_F(SBMultiModeFilterTest, CutoffMappingPerModeFamily) {
    filter.setParameter(0, 0.0f);
    // The frequency is 18000 x value^3 + 30, so the knob's ends give 30 and 18030 Hz. Q is 2.5 x
    // value + 0.1, which reaches 2.6 at the top.
    EXPECT_EQ(filter.leftFrequency(), 30.0f);
    filter.setParameter(0, 1.0f);
    EXPECT_EQ(filter.leftFrequency(), 18030.0f);
    filter.setParameter(1, 1.0f);
    EXPECT_EQ(filter.leftQ(), 2.6f);
    configure(2, 0.0f, 0.0f, 1.0f, 0.0f);  // the direct low-pass maps the knob value itself
    EXPECT_EQ(filter.leftFilter().cutoffHz(), 20.0f);
    EXPECT_EQ(filter.rightFilter().cutoffHz(), 20000.0f);
}

TEST_F(SBMultiModeFilterTest, ACutoffChangeArrivesInWholeTicksOver15Milliseconds) {
    configure(2, 0.2f, 0.3f, 0.2f, 0.3f);
    filter.setParameter(0, 0.8f);
    // trunc(15 x 0.2205) = 3 ticks: two steps of a third, then the target.
    const float step = (0.2f - 0.8f) / 3.0f;
    filter.controlTick();
    EXPECT_EQ(filter.leftCutoff(), 0.2f - step);
    EXPECT_EQ(filter.leftFilter().lastRequest(), 0.2f - step);
    filter.controlTick();
    EXPECT_EQ(filter.leftCutoff(), 0.2f - step - step);
    filter.controlTick();
    EXPECT_EQ(filter.leftCutoff(), 0.8f);
    // The channels are unlinked here, so the left knob's glide must not move the right cutoff.
    EXPECT_EQ(filter.rightCutoff(), 0.2f);
    // Then the filter itself glides there over one control period.
    EXPECT_NE(filter.leftFilter().glideStepA(), 0.0f);
    // cutoffHz() already reports the end of the glide, although no frames have been processed
    // since the ticks.
    EXPECT_EQ(filter.leftFilter().cutoffHz(), SBDirectFilter::mappedCutoff(0.8f));
}

TEST_F(SBMultiModeFilterTest, LinkedChannelsFollowTheLeftControls) {
    filter.setOption(2, 1);
    configure(5, 0.5f, 0.4f, 0.1f, 0.9f);
    // Linked, both sides use 0.5^3 x 18000 + 30 = 2280 Hz and Q 0.4 x 2.5 + 0.1 = 1.1. The right
    // knobs' own values, 48 Hz and Q 2.35, are kept and return on unlinking without being set
    // again.
    EXPECT_EQ(filter.rightFrequency(), filter.leftFrequency());
    EXPECT_EQ(filter.rightQ(), filter.leftQ());
    const auto linked = gainDb(400.0);
    EXPECT_NEAR(linked.first, linked.second, 1e-6);
    filter.setOption(2, 0);  // the right channel's own controls come back at once
    EXPECT_EQ(filter.rightFrequency(), 0.1f * 0.1f * 0.1f * 18000.0f + 30.0f);
    EXPECT_EQ(filter.rightQ(), 0.9f * 2.5f + 0.1f);
}

TEST_F(SBMultiModeFilterTest, LinkedDirectModesFilterBothChannelsWithTheLeftFilter) {
    filter.setOption(2, 1);
    // The right cutoff is left fully open at 20000 Hz. If the right channel still used its own
    // filter, 5000 Hz would pass almost untouched instead of dropping below -30 dB.
    configure(2, 0.2f, 0.0f, 1.0f, 0.0f);
    const auto db = gainDb(5000.0);
    EXPECT_LT(db.first, -30.0);
    EXPECT_NEAR(db.first, db.second, 1e-6);
}

TEST_F(SBMultiModeFilterTest, BiquadModesShapeTheSpectrum) {
    struct Case {
        std::int32_t mode;
        double passHz;
        double stopHz;
    };
    for (const Case c : {Case{4, 100.0, 8000.0}, Case{5, 8000.0, 100.0}, Case{8, 100.0, 8000.0}, Case{9, 8000.0, 100.0}}) {
        configure(c.mode, 0.4f, 0.2f, 0.4f, 0.2f);  // 0.4^3 x 18000 + 30 = 1182 Hz
        EXPECT_GT(gainDb(c.passHz).first, -3.0) << c.mode;
        // 8000 Hz lies about 2.8 octaves above 1182 Hz, where a slope of 12 dB per octave reaches
        // roughly -33 dB. The -40 dB limit at that end therefore needs the steeper slope of mode
        // 8.
        EXPECT_LT(gainDb(c.stopHz).first, c.mode >= 8 ? -40.0 : -20.0) << c.mode;
    }
    configure(6, 0.4f, 0.2f, 0.4f, 0.2f);  // band-reject: a notch at the frequency
    EXPECT_LT(gainDb(1182.0).first, -20.0);
    EXPECT_GT(gainDb(100.0).first, -1.0);
}

TEST_F(SBMultiModeFilterTest, Mode7RunsTwoStagesAtTwoPointFourTimesTheLevel) {
    configure(7, 0.4f, 0.5f, 0.4f, 0.5f);  // band-pass around 0.4^3 x 18000 + 30 = 1182 Hz
    const double peak = gainDb(1182.0).first;
    EXPECT_NEAR(peak, SignalProbe::toDb(2.4), 0.5);  // unit gain at the centre, times 2.4
    // At Q 1.35 one stage is 12.6 dB down at 4 kHz, two stages 25 dB.
    configure(7, 0.4f, 0.5f, 0.4f, 0.5f);
    // The 20 dB margin sits between the figures for one stage and two, so a missing second stage
    // fails here.
    EXPECT_LT(gainDb(4000.0).first, peak - 20.0);
}

TEST_F(SBMultiModeFilterTest, TheDirectBandPassModeIsTheFilterTimesTwoPointFour) {
    configure(1, 0.5f, 0.2f, 0.5f, 0.2f);
    std::vector<float> left = SignalProbe::noise(4000, 1), right = left;
    std::vector<float> plainLeft = left, plainRight = right;
    run(left, right);
    SBDirectFilter direct(engine.info);
    direct.setup(SBDirectFilter::Kind::BandPass, 0.5f, 0.2f);
    // The reference takes the 4000 frames in one call with no ticks, while run() cuts them into
    // blocks of 200. Exact equality therefore also requires that, with the knobs at rest, neither
    // blocks nor ticks alter the result, and that the 2.4 is applied after filtering.
    direct.processStereo(plainLeft.data(), plainRight.data(), 4000);
    for (std::size_t i = 0; i < 4000; ++i) ASSERT_EQ(left[i], plainLeft[i] * 2.4f) << i;
}
