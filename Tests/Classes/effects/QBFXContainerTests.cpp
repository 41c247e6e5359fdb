/*
 * Runs the effect container around a fake input stage and checks the path of a block: input pull,
 * pre-processing slots, equaliser and filter, then the other slots. The fixture wires a container
 * with input, filter and beat source; tests then fill slots by type name or with RecordingFX
 * objects, render, and look at samples, call order, status and log lines. Further tests replace
 * slots, tempo and format, the last one while a second thread renders, which is why the fakes
 * count with atomics.
 */
#include "Classes/effects/QBFXContainer.h"

#include "Classes/effects/BCDelay.h"
#include "Classes/effects/RealTimeProcessingDelegate.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Weak.h"
#include "Support/AllocationCounter.h"
#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);
constexpr std::uint32_t kMaxFrames = 4096;

// The deck's resampler as the container sees it: leaves the buffer as the test filled it and
// answers a chosen status.
class FakeInputStage : public DJRealTimeProcessing {
public:
    std::int32_t processBuffer(platform::AudioBuffers&, std::uint32_t, std::uint32_t*, const platform::RenderTime&,
                               std::uint32_t*) noexcept override
    {
        pulls.fetch_add(1, std::memory_order_relaxed);
        return status;
    }
    // Plain, not atomic: it has to be set before rendering starts, as a write during a render on
    // another thread would be a data race.
    std::int32_t status = 0;
    std::atomic<int> pulls{0};
};

class FakeBeatSource : public RealTimeProcessingDelegate {
public:
    std::int64_t frameOffsetInCurrentBar() const noexcept override
    {
        asked.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    bool isPlaying() const noexcept override { return true; }
    // Mutable because the const query counts its own calls; a test uses it to show that one
    // switch-on asks once.
    mutable std::atomic<int> asked{0};
};

// A slot effect that notes when it runs and what it was given, then scales the block.
class RecordingFX : public QBAbstractFX {
public:
    RecordingFX(std::string name, bool preProcess, float gain, std::vector<std::string>& order)
        : name(std::move(name)), _preProcess(preProcess), _gain(gain), _order(order)
    {
        // Must run here, after the members are set: in this constructor body the virtual
        // requiresPreProcess() already resolves to the override below and reads a valid
        // _preProcess. From the base constructor it would reach the base version.
        initWithFormat(kFormat, kMaxFrames);  // latches the routing flag
    }
    bool requiresPreProcess() const noexcept override { return _preProcess; }
    std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t*,
                               const platform::RenderTime&, std::uint32_t*) noexcept override
    {
        // Notes the block before scaling it, so `seen` holds the slot's input. Both lists grow
        // while rendering, so this effect does not fit tests that count allocations.
        _order.push_back(name);
        seen.insert(seen.end(), buffer.channel(0), buffer.channel(0) + numFrames);
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < numFrames; ++i) buffer.channel(c)[i] *= _gain;
        return 99;  // the container answers its input's status, never a slot's
    }
    std::string name;
    std::vector<float> seen;

private:
    bool _preProcess;
    float _gain;
    // Refers to a list in the test body, while the fixture's container outlives that body; the
    // effect may therefore render only until the test body ends.
    std::vector<std::string>& _order;
};

class QBFXContainerTest : public ::testing::Test {
protected:
    QBFXContainerTest()
    {
        // The members declared below are already built when this body runs, so the container can
        // be wired here.
        container->setInputProcessor(input);
        container->setFilter(QBFilter::filterWithFormat(kFormat, kMaxFrames));
        container->setDelegate(beatSource);
    }

    // A switched-on slot effect of `type` in `slot`.
    QBAbstractFX& onEffect(std::string_view type, std::size_t slot, float knob, float wetDry = 1.0f)
    {
        // The slot is filled first, because filling builds a new effect; knob and mix are set on
        // that one and the switch-on comes last. The returned reference ends with the effect: a
        // new type for the slot or a new render format releases it.
        container->setTypeForFX(type, slot);
        QBAbstractFX* fx = container->fxAtIndex(slot);
        EXPECT_NE(fx, nullptr) << type;
        fx->setParameterValue(knob);
        fx->setWetDryValue(wetDry);
        fx->setEnabled(true);
        return *fx;
    }

    // Members are destroyed in reverse order, so the container goes before the beat source and the
    // input stage it was given.
    platform::Ref<FakeInputStage> input = platform::make<FakeInputStage>();
    platform::Ref<FakeBeatSource> beatSource = platform::make<FakeBeatSource>();
    platform::Ref<QBFXContainer> container = platform::make<QBFXContainer>(kFormat, kMaxFrames);
};

// Frame of the loudest sample at or after `from`.
std::size_t loudestFrom(const std::vector<float>& samples, std::size_t from)
{
    // Compares magnitudes, so a negative peak counts too; of equal peaks the first wins. The
    // result is counted from the start of `samples`, not from `from`.
    const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(from);
    const auto it = std::max_element(begin, samples.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<std::size_t>(it - samples.begin());
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Lengths that differ start at infinity, which no tolerance accepts; the loop then walks just
    // the common part.
    double largest = a.size() == b.size() ? 0.0 : INFINITY;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(a[i]) - b[i]));
    return largest;
}

}  // namespace

TEST_F(QBFXContainerTest, RunsPreProcessingSlotsThenEqualiserAndFilterThenTheOtherSlotsInOrder) {
    std::vector<std::string> order;
    // The three gains tell the stages apart: 2.0 before the equaliser, 0.5 after the filter, 1.0
    // at the end. fx3 stands behind fx1 in the slot names yet must run first, because it asks for
    // pre-processing.
    auto fx3 = platform::make<RecordingFX>("fx3", true, 2.0f, order);
    auto fx1 = platform::make<RecordingFX>("fx1", false, 0.5f, order);
    auto optional = platform::make<RecordingFX>("optionalFx", false, 1.0f, order);
    container->installEffect(fx3, QBFXContainer::kFx3);
    container->installEffect(fx1, QBFXContainer::kFx1);
    container->installEffect(optional, QBFXContainer::kOptionalFx);
    container->eq().setLowGain(-12.0f);
    container->eq().setHighGain(6.0f);
    container->filter()->setParameterValue(0.3f);  // a resonant low-pass

    const std::vector<float> source = SignalProbe::noise(2048, 7, 0.25f);
    std::vector<float> left = source;
    std::vector<float> right = source;
    EffectRenderer(*container).render(left, right, 512);

    // The same equaliser and filter, run alone on what the pre-processing slot hands on.
    QB3BandEQ eq;
    eq.setLowGain(-12.0f);
    eq.setHighGain(6.0f);
    auto filter = QBFilter::filterWithFormat(kFormat, kMaxFrames);
    filter->setParameterValue(0.3f);
    // fx3's gain of 2.0 is applied by hand here, and both stages then run in the same 512-frame
    // blocks as the container, so that block-wise changes fall on the same frames.
    std::vector<float> expected(source.size());
    std::transform(source.begin(), source.end(), expected.begin(), [](float s) { return 2.0f * s; });
    std::vector<float> expectedRight = expected;
    SignalProbe::processInBlocks(eq, expected, expectedRight, 512);
    EffectRenderer(*filter).render(expected, expectedRight, 512);

    // 2048 frames in blocks of 512 make 4 blocks with 3 slot calls each. Fatal, because the loop
    // below indexes up to order[11].
    ASSERT_EQ(order.size(), 12u);
    for (std::size_t block = 0; block < 4; ++block) {
        EXPECT_EQ(order[3 * block], "fx3");
        EXPECT_EQ(order[3 * block + 1], "fx1");
        EXPECT_EQ(order[3 * block + 2], "optionalFx");
    }
    EXPECT_EQ(fx3->seen, source);  // before the equaliser
    EXPECT_LT(largestDifference(fx1->seen, expected), 1e-6);  // after equaliser and filter
    std::vector<float> halved(expected.size());
    std::transform(expected.begin(), expected.end(), halved.begin(), [](float s) { return 0.5f * s; });
    EXPECT_LT(largestDifference(optional->seen, halved), 1e-6);  // after fx1
    // optionalFx runs last with gain 1.0, so what it saw has to equal the container's output
    // exactly.
    EXPECT_EQ(left, optional->seen);
}

namespace {
// `builtClass` is the class expected for a stored name or, in the unknown-type tests, the name
// expected in the log line.
struct ContainerTypeCase {
    const char* stored;
    const char* builtClass;
};
}  // namespace

class QBFXContainerTypeTest : public QBFXContainerTest, public ::testing::WithParamInterface<ContainerTypeCase> {};

TEST_P(QBFXContainerTypeTest, BuildsTheClassTheStoredTypeNamesInEverySlot) {
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // The same name goes into one slot after another, so the class must not depend on the slot,
    // and several slots may hold the same type at once.
    for (std::size_t slot = 0; slot < QBFXContainer::kSlotCount; ++slot) {
        container->setTypeForFX(GetParam().stored, slot);
        ASSERT_NE(container->fxAtIndex(slot), nullptr) << slot;
        EXPECT_EQ(container->fxAtIndex(slot)->className(), GetParam().builtClass);
        EXPECT_FALSE(container->fxAtIndex(slot)->enabled());  // the slot model switches it on
    }
    EXPECT_TRUE(log.lines().empty());
}

// Four stored names differ from the class they build: QBEcho, Strobe, Crush and AV Reverb. The
// other rows map to themselves.
INSTANTIATE_TEST_SUITE_P(Table, QBFXContainerTypeTest,
                         ::testing::Values(ContainerTypeCase{"QBEcho", "BCDelay"}, ContainerTypeCase{"Strobe", "SVTempoGate"},
                                           ContainerTypeCase{"Crush", "SVSampleRateReducer"}, ContainerTypeCase{"BCDelay", "BCDelay"},
                                           ContainerTypeCase{"BCFlanger", "BCFlanger"}, ContainerTypeCase{"BCPhaser", "BCPhaser"},
                                           ContainerTypeCase{"BCLowPassFilter", "BCLowPassFilter"},
                                           ContainerTypeCase{"SVTempoGate", "SVTempoGate"},
                                           ContainerTypeCase{"QBDelay", "QBDelay"},
                                           ContainerTypeCase{"QBChorusFlanger", "QBChorusFlanger"},
                                           ContainerTypeCase{"QBPhaser", "QBPhaser"},
                                           ContainerTypeCase{"ZPHighPassFilter", "ZPHighPassFilter"},
                                           ContainerTypeCase{"ZPLowPassFilter", "ZPLowPassFilter"},
                                           ContainerTypeCase{"AUCAReverb", "AUCAReverb"},
                                           ContainerTypeCase{"AV Reverb", "SBAddverb"},
                                           ContainerTypeCase{"SBBassGunRecapture", "SBBassGunRecapture"},
                                           ContainerTypeCase{"SBPanLooperNoPreset", "SBPanLooperNoPreset"},
                                           ContainerTypeCase{"SBRetrigga", "SBRetrigga"},
                                           ContainerTypeCase{"SBCaveDrop", "SBCaveDrop"}));

class QBFXContainerUnknownTypeTest : public QBFXContainerTest, public ::testing::WithParamInterface<ContainerTypeCase> {};

TEST_P(QBFXContainerUnknownTypeTest, LeavesTheSlotEmptyAndLogsTheMappedName) {
    // Filling the slot first lets the test show that a failed build also releases the earlier
    // effect; the log capture starts afterwards and sees just the failing call.
    container->setFx2Type("BCDelay");
    // Weak, so that the check does not keep the old effect alive itself.
    const platform::Weak<QBAbstractFX> previous(container->fx2());
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    container->setFx2Type(GetParam().stored);
    EXPECT_EQ(container->fx2(), nullptr);
    EXPECT_FALSE(previous.lock());  // released, not kept in the slot
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], std::string("Failed to initialize FX: ") + GetParam().builtClass);
}

// A single space is not an empty type: it is tried, fails and is logged, unlike the empty string
// in the test below. Names are case-sensitive, so bcdelay fails where BCDelay builds.
INSTANTIATE_TEST_SUITE_P(Table, QBFXContainerUnknownTypeTest,
                         ::testing::Values(ContainerTypeCase{"NoSuchEffect", "NoSuchEffect"},
                                           ContainerTypeCase{"QBAbstractFX", "QBAbstractFX"},  // a class, but no wrapper
                                           ContainerTypeCase{"QBFilter", "QBFilter"}, ContainerTypeCase{"bcdelay", "bcdelay"},
                                           // a unit wrapper that names no unit answers nil
                                           ContainerTypeCase{"AUCAAbstractFX", "AUCAAbstractFX"},
                                           ContainerTypeCase{" ", " "}));

// A slot model without an effect says so with no type or an empty one, directly or through
// the key the audio bindings set; a full slot empties, an empty one stays so, and neither logs.
TEST_F(QBFXContainerTest, NoTypeEmptiesTheSlotWithoutALogLine) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"no type", [&] { container->setOptionalFxType(std::nullopt); }},
        {"an empty type", [&] { container->setOptionalFxType(""); }},
        {"an empty type by key", [&] { container->setValueForKey(platform::Value(""), platform::Key("optionalFxType")); }},
        {"null by key", [&] { container->setValueForKey(platform::Value::null(), platform::Key("optionalFxType")); }},
    };
    for (const auto& [what, sayNone] : ways) {
        for (const bool full : {true, false}) {
            // Prepares the slot before the capture begins, so that any line caught belongs to
            // sayNone() alone.
            container->setOptionalFxType(full ? std::optional<std::string_view>("SVTempoGate") : std::nullopt);
            const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
            sayNone();
            EXPECT_EQ(container->optionalFx(), nullptr) << what;
            EXPECT_TRUE(log.lines().empty()) << what << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        }
    }
}

TEST_F(QBFXContainerTest, EveryWrapperGetsTheBeatSourceAndTheTempoAndFollowsLaterTempi) {
    // Sent before a slot is filled, so the effects built next must receive 128 at creation. The
    // later 100 reaches the filled slots directly, and Crush, built last, starts with it.
    container->setBpmValue(128.0f);
    container->setFx1Type("BCDelay");
    container->setFx3Type("SVTempoGate");
    EXPECT_EQ(container->fx1()->bpmValue(), 128.0f);
    EXPECT_EQ(container->fx3()->bpmValue(), 128.0f);

    container->fx1()->setEnabled(true);
    // Exactly one: filling slots and sending a tempo must not ask for the offset, the switch-on
    // does.
    EXPECT_EQ(beatSource->asked.load(), 1);  // the bar offset comes from the deck's beat source

    container->setBpmValue(100.0f);
    EXPECT_EQ(container->fx1()->bpmValue(), 100.0f);
    EXPECT_EQ(container->fx3()->bpmValue(), 100.0f);
    EXPECT_EQ(container->fx2(), nullptr);
    container->setOptionalFxType("Crush");
    EXPECT_EQ(container->optionalFx()->bpmValue(), 100.0f);
}

TEST_F(QBFXContainerTest, EmptySlotsFlatEqualiserAndNeutralFilterlessChainPassTheInputSampleForSample) {
    // The fixture installs a filter, so it is taken out here; the flat equaliser stays in the
    // chain and has to return exactly the same samples.
    container->setFilter(nullptr);
    const std::vector<float> source = SignalProbe::noise(4096, 3);
    std::vector<float> left = source;
    std::vector<float> right = source;
    EffectRenderer(*container).render(left, right, 512);
    EXPECT_EQ(left, source);
    EXPECT_EQ(right, source);
    // 4096 frames in blocks of 512: one pull per block.
    EXPECT_EQ(input->pulls.load(), 8);
}

namespace {
struct ContainerStatusCase {
    std::int32_t inputStatus;
    bool withEffects;
};
}  // namespace

class QBFXContainerStatusTest : public QBFXContainerTest, public ::testing::WithParamInterface<ContainerStatusCase> {};

TEST_P(QBFXContainerStatusTest, AnswersTheInputStagesStatus) {
    input->status = GetParam().inputStatus;
    std::vector<std::string> order;
    // RecordingFX answers 99, so a slot's status leaking into the result would show, both over an
    // input status of 0 and over the other two values.
    if (GetParam().withEffects) {
        onEffect("BCDelay", QBFXContainer::kFx1, 0.3f);
        container->installEffect(platform::make<RecordingFX>("fx2", false, 1.0f, order), QBFXContainer::kFx2);
    }
    std::vector<float> left = SignalProbe::noise(512, 1);
    std::vector<float> right = left;
    EXPECT_EQ(EffectRenderer(*container).process(left.data(), right.data(), 512), GetParam().inputStatus);
}

INSTANTIATE_TEST_SUITE_P(Table, QBFXContainerStatusTest,
                         ::testing::Values(ContainerStatusCase{0, false}, ContainerStatusCase{-10863, false}, ContainerStatusCase{42, false},
                                           ContainerStatusCase{0, true}, ContainerStatusCase{-10863, true}, ContainerStatusCase{42, true}));

TEST_F(QBFXContainerTest, ABlockAboveTheLargestSizeIsPulledButLeftUntouched) {
    // Effect and filter are set so that they would alter the noise; an unchanged buffer then shows
    // that neither ran, not even on the first 4096 of the 4097 frames.
    onEffect("SVSampleRateReducer", QBFXContainer::kFx1, 1.0f);
    container->filter()->setParameterValue(0.1f);
    const std::vector<float> source = SignalProbe::noise(kMaxFrames + 1, 5);
    std::vector<float> left = source;
    std::vector<float> right = source;
    // The -1 is the container's own answer: the input stage still reports 0.
    EXPECT_EQ(EffectRenderer(*container).process(left.data(), right.data(), kMaxFrames + 1), -1);
    EXPECT_EQ(input->pulls.load(), 1);
    EXPECT_EQ(left, source);
}

namespace {
struct ContainerEchoCase {
    float knob;
    float bpm;
    bool tempoBeforeType;  // tempo handed over at construction, or sent to the filled slot
    std::size_t expectedFrames;
};
}  // namespace

class QBFXContainerEchoTest : public QBFXContainerTest, public ::testing::WithParamInterface<ContainerEchoCase> {};

TEST_P(QBFXContainerEchoTest, EchoSpacingFollowsTheDeckTempoAndTheBeatInterval) {
    // The tempo can arrive at creation or through a later update, and both ways must give the same
    // spacing, as the first two rows show with 11025.
    if (GetParam().tempoBeforeType) container->setBpmValue(GetParam().bpm);
    onEffect("QBEcho", QBFXContainer::kFx1, GetParam().knob);
    if (!GetParam().tempoBeforeType) container->setBpmValue(GetParam().bpm);
    // 60000 frames leave room for the longest row, 22050, and the search starts at 64 to step past
    // the impulse at frame 0.
    const std::vector<float> out = EffectRenderer(*container).renderMono(SignalProbe::impulse(60000, 0));
    EXPECT_NEAR(static_cast<double>(loudestFrom(out, 64)), static_cast<double>(GetParam().expectedFrames), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Table, QBFXContainerEchoTest,
                         ::testing::Values(ContainerEchoCase{0.3f, 120.0f, true, 11025},  // half of a 0.5 s beat
                                           ContainerEchoCase{0.3f, 120.0f, false, 11025},
                                           ContainerEchoCase{0.3f, 100.0f, false, 13230},  // half of a 0.6 s beat
                                           ContainerEchoCase{0.5f, 140.0f, true, 4725},  // a quarter of 0.4286 s
                                           ContainerEchoCase{0.7f, 90.0f, false, 3675},  // an eighth of 0.6667 s
                                           ContainerEchoCase{0.1f, 0.0f, true, 22050}));  // no tempo: a 0.5 s beat

class QBFXContainerCrossfadeTest : public QBFXContainerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QBFXContainerCrossfadeTest, WetDryChangesBetweenBlocksNeverJumpOnASine) {
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kFrames = 344 * kBlock;  // two seconds in whole blocks
    // A tenth of a second at 44100 Hz, cut off the front of a run before its steps are measured.
    constexpr std::ptrdiff_t kSettleFrames = 4410;
    QBAbstractFX& fx = onEffect(GetParam(), QBFXContainer::kFx1, 0.35f);
    container->setBpmValue(124.0f);
    const std::vector<float> sine = SignalProbe::sine(440.0, kFrames, 0.5f);

    // The largest step the effect makes at a steady mix, fully dry and fully wet.
    double steadyStep = SignalProbe::largestStep(sine);
    for (float wetDry : {0.0f, 1.0f}) {
        fx.setWetDryValue(wetDry);
        std::vector<float> out = EffectRenderer(*container).renderMono(sine, kBlock);
        // Keeps the largest of three steps: that of the sine itself, of the dry run and of the wet
        // run. This is the yardstick for the swinging run below.
        steadyStep = std::max(steadyStep, SignalProbe::largestStep(std::vector<float>(out.begin() + kSettleFrames, out.end())));
    }

    // The mix swings between dry and wet at every block.
    std::vector<float> left = sine;
    std::vector<float> right = sine;
    EffectRenderer renderer(*container);
    for (std::size_t done = 0; done < kFrames; done += kBlock) {
        // Block 0 is dry, block 1 wet, block 2 dry again. A mix applied at once at the block edge
        // would jump by the gap between both signals, so the limit of 1.25 times the steady step
        // plus 0.01 demands a gradual change.
        fx.setWetDryValue((done / kBlock) % 2 == 0 ? 0.0f : 1.0f);
        renderer.process(left.data() + done, right.data() + done, static_cast<std::uint32_t>(kBlock));
    }
    ASSERT_TRUE(SignalProbe::allFinite(left));
    // Each run restarts the sine, so the effect's memory first answers that jump.
    EXPECT_LT(SignalProbe::largestStep(std::vector<float>(left.begin() + kSettleFrames, left.end())),
              1.25 * steadyStep + 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, QBFXContainerCrossfadeTest,
                         ::testing::Values("BCDelay", "BCFlanger", "BCPhaser", "SVTempoGate", "SVSampleRateReducer"));

TEST_F(QBFXContainerTest, RebuildsEveryFilledSlotForANewFormatKeepingItsValues) {
    container->setBpmValue(120.0f);
    QBAbstractFX& echo = onEffect("QBEcho", QBFXContainer::kFx1, 0.7f, 0.4f);
    // Set apart from the deck's 120, so the check for 99 below shows that the rebuild keeps the
    // effect's own tempo and does not send the deck's again.
    echo.setBpmValue(99.0f);
    container->setFx3Type("Crush");
    container->fx3()->setParameterValue(0.2f);
    const platform::Weak<QBAbstractFX> oldEcho(&echo);
    const BCLowPassFilter* oldLowPass = container->filter()->lowPassFilter();

    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const platform::StreamFormat format{48000.0, 2, platform::SampleLayout::nonInterleaved};
    // `echo` must not be used from here on, as the rebuild releases the old effect; the checks
    // reach the new ones through the container.
    container->setRenderFormat(format);

    EXPECT_FALSE(oldEcho.lock());
    ASSERT_NE(container->fx1(), nullptr);
    EXPECT_EQ(container->fx1()->className(), "BCDelay");
    EXPECT_TRUE(container->fx1()->enabled());
    EXPECT_EQ(container->fx1()->parameterValue(), 0.7f);
    EXPECT_EQ(container->fx1()->wetDryValue(), 0.4f);
    EXPECT_EQ(container->fx1()->bpmValue(), 99.0f);
    ASSERT_NE(container->fx3(), nullptr);
    EXPECT_EQ(container->fx3()->className(), "SVSampleRateReducer");
    EXPECT_FALSE(container->fx3()->enabled());
    EXPECT_EQ(container->fx3()->parameterValue(), 0.2f);
    EXPECT_EQ(container->fx3()->bpmValue(), 120.0f);
    EXPECT_EQ(container->fx2(), nullptr);
    EXPECT_EQ(container->optionalFx(), nullptr);
    EXPECT_NE(container->filter()->lowPassFilter(), oldLowPass);  // the filter took the format too
    EXPECT_EQ(container->renderFormat(), format);
    EXPECT_TRUE(log.lines().empty());

    // The rebuilt echo runs at the new rate: a 0.5 s beat's eighth is 3000 frames at 48 kHz.
    container->setBpmValue(120.0f);
    // The rebuild kept the mix at 0.4 and the tempo at 99, so both are set again for this run. At
    // 44100 Hz the echo would fall near 2756, outside the tolerance.
    container->fx1()->setWetDryValue(1.0f);
    const std::vector<float> out = EffectRenderer(*container).renderMono(SignalProbe::impulse(20000, 0));
    EXPECT_NEAR(static_cast<double>(loudestFrom(out, 64)), 3000.0, 2.0);
}

TEST_F(QBFXContainerTest, SlotsAndTempoAreReachableByKey) {
    container->setValueForKey(platform::Value("QBEcho"), platform::Key("fx1Type"));
    ASSERT_NE(container->fx1(), nullptr);
    // Reading by key gives the class that was built, not the stored name that was set, so QBEcho
    // comes back as BCDelay.
    EXPECT_EQ(container->valueForKey(platform::Key("fx1Type")).toString(), "BCDelay");
    EXPECT_EQ(container->valueForKey(platform::Key("fx1")).as<QBAbstractFX>(), container->fx1());
    container->setValueForKey(platform::Value(126.0f), platform::Key("bpmValue"));
    EXPECT_EQ(container->fx1()->bpmValue(), 126.0f);
    container->setValueForKey(platform::Value::null(), platform::Key("fx1Type"));
    EXPECT_EQ(container->fx1(), nullptr);
    EXPECT_TRUE(container->valueForKey(platform::Key("optionalFxType")).isNoneOrNull());
}

TEST_F(QBFXContainerTest, RendersWithoutAllocatingAfterWarmUp) {
    onEffect("BCDelay", QBFXContainer::kFx1, 0.3f, 0.8f);
    onEffect("BCFlanger", QBFXContainer::kFx2, 0.6f, 0.7f);
    onEffect("BCPhaser", QBFXContainer::kFx3, 0.4f, 0.9f);
    onEffect("SVTempoGate", QBFXContainer::kOptionalFx, 0.5f);
    container->setBpmValue(128.0f);
    // Four filled slots, a cut in the equaliser and a turned filter give each stage work to do, so
    // an allocation is not missed because its stage had nothing to process.
    container->eq().setCenterGain(-6.0f);
    container->filter()->setParameterValue(0.8f);
    EffectRenderer renderer(*container);
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(renderer, 512, 400), 0u);
}

TEST_F(QBFXContainerTest, SwitchingTypesWhileAnotherThreadRendersKeepsEverySampleFinite) {
    const platform::LogCapture log;  // the unknown names below log
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> nonFinite{false};
    std::atomic<std::uint64_t> renderAllocations{0};

    std::thread render([&] {
        const platform::rt::AudioThreadScope audioThread;
        EffectRenderer renderer(*container);
        std::vector<float> left(512);
        std::vector<float> right(512);
        const std::vector<float> noise = SignalProbe::noise(512, 11, 0.8f);
        // Empty at first, so that counting can start in mid-run on the thread that renders.
        std::optional<qbtest::AllocationCounter> allocations;
        while (!stop.load(std::memory_order_acquire)) {
            std::copy(noise.begin(), noise.end(), left.begin());
            std::copy(noise.begin(), noise.end(), right.begin());
            renderer.process(left.data(), right.data(), 512);
            if (!SignalProbe::allFinite(left) || !SignalProbe::allFinite(right)) nonFinite.store(true);
            // fetch_add returns the count before adding, so 8 means nine blocks are done and
            // counting covers the tenth onwards.
            if (blocks.fetch_add(1) == 8) allocations.emplace();  // after warm-up
        }
        // Read on the render thread before it ends; the guard covers a run that stopped before the
        // counter was made.
        if (allocations) renderAllocations.store(allocations->count());
    });

    const std::optional<std::string_view> types[] = {"BCDelay",     "BCFlanger", "BCPhaser", "SVTempoGate",
                                                     "SVSampleRateReducer", "QBEcho", "Strobe", "Crush",
                                                     "NoSuchEffect", std::nullopt};
    const float knobs[] = {0.0f, 0.15f, 0.45f, 0.7f, 0.95f, 1.0f};
    // Goes on past 600 passes until 300 blocks are rendered, so a slow render thread still meets
    // enough switches.
    for (int i = 0; i < 600 || blocks.load() < 300; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i) % QBFXContainer::kSlotCount;
        container->setTypeForFX(types[static_cast<std::size_t>(i) % std::size(types)], slot);
        if (QBAbstractFX* fx = container->fxAtIndex(slot)) {
            fx->setEnabled(true);
            fx->setParameterValue(knobs[static_cast<std::size_t>(i) % std::size(knobs)]);
            fx->setWetDryValue(static_cast<float>(i % 3) / 2.0f);
        }
        container->setBpmValue(static_cast<float>(60 + i % 120));
        container->filter()->setParameterValue(static_cast<float>(i % 11) / 10.0f);
        // Sends the format at i = 0, 97, 194 and so on; these passes fall on changing entries of
        // the type list: 0, 7, 4.
        if (i % 97 == 0) container->setRenderFormat(kFormat);
        if (i % 16 == 0) std::this_thread::yield();  // let the render thread in on a single core
    }
    // The release pairs with the acquire in the render loop. Nothing above may leave the test
    // early: a std::thread destroyed while still joinable ends the program, so fatal assertions
    // belong after the join.
    stop.store(true, std::memory_order_release);
    render.join();

    EXPECT_GE(blocks.load(), 300);
    EXPECT_FALSE(nonFinite.load());
    EXPECT_EQ(renderAllocations.load(), 0u);
}
