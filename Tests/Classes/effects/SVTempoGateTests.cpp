/*
 * Checks a tempo-synced gate by rendering signals through it and measuring the result. The timing
 * tests feed a constant 1, so that the output is the gate's own gain curve, and edgesOf turns that
 * curve into the frames where it opens and closes. onGate builds the gate with a fixed place in
 * the bar and returns it switched on. Expected periods are the bar length at 44100 Hz times the
 * share that the knob picks; noise and sine inputs cover the wet/dry mix and the switched-off
 * gate.
 */
#include "Classes/effects/SVTempoGate.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

// Says that it is playing and gives a bar position that stays put during rendering, so the gate
// has to count on from there by itself.
class FixedBeatSource : public RealTimeProcessingDelegate {
    QB_OBJECT(FixedBeatSource)
public:
    std::int64_t offset = 0;
    std::int64_t frameOffsetInCurrentBar() const noexcept override { return offset; }
    bool isPlaying() const noexcept override { return true; }
};

// The settings go in before setEnabled, so that knob, tempo and bar position are known when the
// gate starts. ASSERT cannot leave a function that returns a value, so a failed init is only
// recorded here and the test goes on.
platform::Ref<SVTempoGate> onGate(float knob, float bpm, std::int64_t barOffset = 0) {
    auto gate = platform::make<SVTempoGate>();
    EXPECT_TRUE(gate->initWithFormat(kFormat, 512));
    auto beat = platform::make<FixedBeatSource>();
    beat->offset = barOffset;
    gate->setDelegate(beat);
    gate->setParameterValue(knob);
    gate->setBpmValue(bpm);
    gate->setEnabled(true);
    return gate;
}

// Frames where a gated constant signal of 1 crosses half level upwards and downwards.
struct Edges {
    std::vector<std::size_t> opening;
    std::vector<std::size_t> closing;
};

// Compares neighbours, so the scan starts at frame 1 and a signal already open at frame 0 yields
// no opening there. Exactly 0.5 counts as open in both conditions, which makes openings and
// closings alternate.
Edges edgesOf(const std::vector<float>& out) {
    Edges edges;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1] < 0.5f && out[i] >= 0.5f) edges.opening.push_back(i);
        if (out[i - 1] >= 0.5f && out[i] < 0.5f) edges.closing.push_back(i);
    }
    return edges;
}

}  // namespace

const platform::ClassInfo& FixedBeatSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FixedBeatSource>(
        "FixedBeatSource", RealTimeProcessingDelegate::staticClassInfo());
    return info;
}

struct ShareCase {
    float knob;
    double share;
};

class SVTempoGateShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(SVTempoGateShareTest, KnobPicksTheShareOfABar) {
    EXPECT_EQ(SVTempoGate::barShareFor(GetParam().knob), GetParam().share);
}

INSTANTIATE_TEST_SUITE_P(Table, SVTempoGateShareTest,
                         ::testing::Values(ShareCase{0.0f, 0.25}, ShareCase{0.1f, 0.25}, ShareCase{0.25f, 0.125},
                                           ShareCase{0.5f, 0.0625}, ShareCase{0.75f, 0.03125},
                                           ShareCase{1.0f, 0.03125}, ShareCase{-0.1f, 0.03125}));

struct PeriodCase {
    float knob;
    float bpm;
    // The bar length in frames times the share: at 120 BPM a bar lasts 2 s or 88200 frames, and
    // 1/16 of it is 5512.5. At 100 BPM it has 105840 frames, a quarter of which is 26460.
    double periodFrames;
};

class SVTempoGatePeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(SVTempoGatePeriodTest, PeriodAndDutyFollowTheTempo) {
    const PeriodCase& c = GetParam();
    auto gate = onGate(c.knob, c.bpm);
    const Edges edges = edgesOf(EffectRenderer(*gate).renderMono(std::vector<float>(200000, 1.0f)));
    ASSERT_GE(edges.opening.size(), 3u);
    ASSERT_GE(edges.closing.size(), 3u);
    // A period keeps its fraction of a frame: openings lie one period apart, to the frame.
    EXPECT_NEAR(static_cast<double>(edges.opening[2] - edges.opening[1]), c.periodFrames, 1.0);
    // The mean over last - 1 periods may be off by 1 / (last - 1), which is one frame over the
    // whole run, so rounding must not add up from period to period. Opening 0 is left out because
    // it belongs to the start of the gate.
    const std::size_t last = edges.opening.size() - 1;
    EXPECT_NEAR(static_cast<double>(edges.opening[last] - edges.opening[1]) / static_cast<double>(last - 1),
                c.periodFrames, 1.0 / static_cast<double>(last - 1));
    // Open for 68 % of the period, both edges delayed alike by the smoothing.
    const std::size_t opened = edges.opening[1];
    // There is a closing between any two openings, and opening 2 exists, so the search finds one
    // and the dereference is valid.
    const std::size_t closed = *std::upper_bound(edges.closing.begin(), edges.closing.end(), opened);
    EXPECT_NEAR(static_cast<double>(closed - opened), 0.68 * c.periodFrames, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SVTempoGatePeriodTest,
                         ::testing::Values(PeriodCase{0.1f, 120.0f, 22050.0}, PeriodCase{0.3f, 120.0f, 11025.0},
                                           PeriodCase{0.6f, 120.0f, 5512.5}, PeriodCase{0.9f, 120.0f, 2756.25},
                                           PeriodCase{0.1f, 100.0f, 26460.0}, PeriodCase{0.6f, 140.0f, 4725.0},
                                           PeriodCase{0.6f, 0.0f, 5512.5}));  // no tempo: a 2 s bar

TEST(SVTempoGateTest, StaysOnTheBeatForAMinute) {
    // 1/32 of a bar at 120 BPM: 2756.25 frames. Whole-frame periods would drift 0.75 frames
    // each, 720 frames (16 ms) in a minute.
    constexpr double kPeriod = 2756.25;
    auto gate = onGate(0.9f, 120.0f);
    const Edges edges = edgesOf(EffectRenderer(*gate).renderMono(std::vector<float>(60 * 44100, 1.0f)));
    ASSERT_GE(edges.opening.size(), 955u);
    double worst = 0.0;
    for (const std::size_t opening : edges.opening) {
        // The distance to the nearest multiple of the period. A drift of 0.75 frames a period
        // would pass the limit of 44.1 frames (1 ms) after 59 periods.
        const double grid = std::round(static_cast<double>(opening) / kPeriod) * kPeriod;
        worst = std::max(worst, std::fabs(static_cast<double>(opening) - grid));
    }
    EXPECT_LT(worst, 0.001 * 44100.0);
}

TEST(SVTempoGateTest, ClosedPartIsSilentWithSmoothedEdges) {
    auto gate = onGate(0.1f, 120.0f);
    const std::vector<float> out = EffectRenderer(*gate).renderMono(std::vector<float>(22050, 1.0f));
    // Of the 22050 frames in the period 68 %, or 14994, are open, so frame 10000 lies in the open
    // part and frame 20000 about 5000 frames into the closed one.
    EXPECT_NEAR(out[10000], 1.0f, 1e-3);
    EXPECT_NEAR(out[20000], 0.0f, 1e-3);
    EXPECT_LT(SignalProbe::largestStep(out), 0.05);  // a one-pole at 300 Hz moves ~4 % per frame
}

TEST(SVTempoGateTest, SwitchOnResumesInStepWithTheBar) {
    // 30000 frames into the bar at a 22050-frame period the gate is 7950 frames into its period
    // (7951 at its first frame), so it closes after the 14994 open frames minus those; the
    // 300 Hz smoothing takes 16.5 frames to reach half level.
    auto gate = onGate(0.1f, 120.0f, 30000);
    const Edges edges = edgesOf(EffectRenderer(*gate).renderMono(std::vector<float>(22050, 1.0f)));
    ASSERT_FALSE(edges.closing.empty());
    EXPECT_NEAR(static_cast<double>(edges.closing.front()), 0.68 * 22050.0 - 7951.0 + 16.5, 2.0);
}

TEST(SVTempoGateTest, WetDryZeroPassesAndHalfLeavesTheClosedPartAtHalfLevel) {
    const std::vector<float> input = SignalProbe::noise(22050, 6, 0.5f);
    auto dry = onGate(0.1f, 120.0f);
    dry->setWetDryValue(0.0f);
    // The second init follows the wet/dry change, because the dry output is compared from frame 0,
    // where a crossfade still under way would show.
    ASSERT_TRUE(dry->initWithFormat(kFormat, 512));
    const std::vector<float> dryOut = EffectRenderer(*dry).renderMono(input);
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(dryOut[i], input[i], 1e-6) << "frame " << i;

    auto half = onGate(0.1f, 120.0f);
    half->setWetDryValue(0.5f);
    ASSERT_TRUE(half->initWithFormat(kFormat, 512));
    const std::vector<float> halfOut = EffectRenderer(*half).renderMono(std::vector<float>(22050, 1.0f));
    // Half the input is added to half the gated signal: 0.5 + 0 while closed, 0.5 + 0.5 while
    // open.
    EXPECT_NEAR(halfOut[20000], 0.5f, 1e-3);
    EXPECT_NEAR(halfOut[10000], 1.0f, 1e-3);
}

TEST(SVTempoGateTest, WetDryChangesCrossfadeWithoutClicks) {
    auto gate = onGate(0.1f, 120.0f);
    std::vector<float> left = SignalProbe::sine(220.0, 44100, 0.5f);
    std::vector<float> right = left;
    EffectRenderer renderer(*gate);
    for (std::size_t done = 0; done < left.size(); done += 256) {
        // Flips between fully wet and fully dry from block to block, so that the changes fall in
        // open and closed parts of the two periods rendered.
        gate->setWetDryValue((done / 256) % 2 == 0 ? 1.0f : 0.0f);
        const std::size_t n = std::min<std::size_t>(256, left.size() - done);
        renderer.process(left.data() + done, right.data() + done, static_cast<std::uint32_t>(n));
    }
    // The sine moves by at most 0.016 per frame; a hard switch in the closed part would jump ~0.5.
    EXPECT_LT(SignalProbe::largestStep(left), 0.05);
}

TEST(SVTempoGateTest, OffPassesTheBufferUnchanged) {
    auto gate = onGate(0.1f, 120.0f);
    gate->setEnabled(false);
    // 30000 frames reach past a closed part (14994 to 22050), so a gate still at work would break
    // the exact comparison.
    const std::vector<float> input = SignalProbe::noise(30000, 7);
    EXPECT_EQ(EffectRenderer(*gate).renderMono(input), input);
}

TEST(SVTempoGateTest, ProcessesABlockLongerThanTheLargestWhole) {
    auto gate = onGate(0.9f, 120.0f);
    // The gate was set up for 512 frames and gets 8192 at once. It closes near frames 1874, 4631
    // and 7387; the next closing would come after 10000.
    const std::vector<float> out = EffectRenderer(*gate).renderMono(std::vector<float>(8192, 1.0f), 8192);
    EXPECT_EQ(edgesOf(out).closing.size(), 3u);  // 8192 frames hold three closings at 2757 frames
}

TEST(SVTempoGateTest, Defaults) {
    EXPECT_EQ(SVTempoGate::defaultParameterValue(), 0.4f);
    EXPECT_EQ(SVTempoGate::defaultWetDryValue(), 1.0f);
    EXPECT_EQ(platform::make<SVTempoGate>()->parameterValue(), 0.5f);
}
