/*
 * Checks an effect wrapper's starting state, when it samples the bar offset, the base class's
 * pass-through and the factory that builds wrappers by type name. Two small subclasses supply a
 * settable beat offset and make the sampled one readable. The final suite takes its cases from the
 * effect registry, so a newly registered wrapper is tested without an edit here. There each effect
 * is built, set up and warmed up before allocations are counted.
 */
#include "Classes/effects/QBAbstractFX.h"

#include "Classes/effects/FXRegistry.h"
#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

// A beat source whose bar offset the test sets.
class FakeBeatSource : public RealTimeProcessingDelegate {
    QB_OBJECT(FakeBeatSource)
public:
    std::int64_t offset = 0;
    std::int64_t frameOffsetInCurrentBar() const noexcept override { return offset; }
    bool isPlaying() const noexcept override { return true; }
};

// Exposes the bar offset sampled at switch-on.
class ProbedFX : public QBAbstractFX {
    QB_OBJECT(ProbedFX)
public:
    std::int64_t sampledOffset() const noexcept { return currentBarOffset(); }
};

}  // namespace

const platform::ClassInfo& FakeBeatSource::staticClassInfo()
{
    // The function-local static is built on the first call and asks the parent class for its info
    // first, so the parent is described before the child.
    static const auto info = platform::ClassInfo::describe<FakeBeatSource>(
        "FakeBeatSource", RealTimeProcessingDelegate::staticClassInfo());
    return info;
}

const platform::ClassInfo& ProbedFX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<ProbedFX>("ProbedFX", QBAbstractFX::staticClassInfo());
    return info;
}

TEST(QBAbstractFXTest, StartsOffAtKnobZeroFullyWetWithoutTempo) {
    auto fx = platform::make<QBAbstractFX>();
    EXPECT_FALSE(fx->enabled());
    // The knob starts at 0.0 although defaultParameterValue() below answers 0.5, so a new wrapper
    // does not take that default by itself.
    EXPECT_EQ(fx->parameterValue(), 0.0f);
    EXPECT_EQ(fx->wetDryValue(), 1.0f);
    EXPECT_EQ(fx->bpmValue(), 0.0f);
    EXPECT_EQ(QBAbstractFX::defaultParameterValue(), 0.5f);
    EXPECT_EQ(QBAbstractFX::defaultWetDryValue(), 1.0f);
}

TEST(QBAbstractFXTest, SamplesTheBarOffsetOnEverySwitchOn) {
    auto fx = platform::make<ProbedFX>();
    auto beat = platform::make<FakeBeatSource>();
    fx->setDelegate(beat);
    beat->offset = 1000;
    fx->setEnabled(true);
    EXPECT_EQ(fx->sampledOffset(), 1000);
    beat->offset = 2500;
    // The wrapper is still on here: a second setEnabled(true) without an off between must sample
    // again and replace 1000 with 2500.
    fx->setEnabled(true);
    EXPECT_EQ(fx->sampledOffset(), 2500);
    beat->offset = 7;
    // Switching off must not sample: the 7 set above stays unseen and 2500 remains.
    fx->setEnabled(false);
    EXPECT_EQ(fx->sampledOffset(), 2500);
    EXPECT_FALSE(fx->enabled());
}

TEST(QBAbstractFXTest, SwitchOnWithoutBeatSourceSamplesZero) {
    auto fx = platform::make<ProbedFX>();
    {
        auto beat = platform::make<FakeBeatSource>();
        beat->offset = 400;
        fx->setDelegate(beat);
        fx->setEnabled(true);
        EXPECT_EQ(fx->sampledOffset(), 400);
    }  // the beat source is gone; the wrapper did not keep it
    // The wrapper is already on, and this repeated switch-on must overwrite the old 400 with 0
    // once no beat source is left.
    fx->setEnabled(true);
    EXPECT_EQ(fx->sampledOffset(), 0);
}

TEST(QBAbstractFXTest, BaseProcessLeavesTheBufferUnchanged) {
    auto fx = platform::make<QBAbstractFX>();
    ASSERT_TRUE(fx->initWithFormat(kFormat, 512));
    EffectRenderer renderer(*fx);
    const std::vector<float> input = SignalProbe::noise(1024, 3);
    for (bool enabled : {false, true}) {
        fx->setEnabled(enabled);
        std::vector<float> left = input;
        std::vector<float> right = input;
        // Rendering works in place, so the copies are compared sample for sample with the kept
        // input; 1024 frames are twice the 512 the effect was set up for.
        EXPECT_EQ(renderer.process(left.data(), right.data(), 1024), 0);
        EXPECT_EQ(left, input);
        EXPECT_EQ(right, input);
    }
}

TEST(QBAbstractFXTest, SetBpmKeepsTheKnob) {
    auto fx = platform::make<QBAbstractFX>();
    fx->setParameterValue(0.3f);
    fx->setBpmValue(128.0f);
    EXPECT_EQ(fx->bpmValue(), 128.0f);
    EXPECT_EQ(fx->parameterValue(), 0.3f);
}

struct TypeCase {
    std::string type;
    bool builds;
};

class QBAbstractFXTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(QBAbstractFXTypeTest, BuildsOnlyAllowListedWrappers) {
    const auto effect = QBAbstractFX::effectWithType(GetParam().type, kFormat, 512);
    EXPECT_EQ(static_cast<bool>(effect), GetParam().builds);
    if (effect) {
        EXPECT_EQ(effect->className(), GetParam().type);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, QBAbstractFXTypeTest,
                         ::testing::Values(TypeCase{"BCDelay", true}, TypeCase{"BCFlanger", true},
                                           TypeCase{"BCPhaser", true}, TypeCase{"BCLowPassFilter", true},
                                           TypeCase{"BCHighPassFilter", true}, TypeCase{"SVTempoGate", true},
                                           TypeCase{"SVSampleRateReducer", true},
                                           TypeCase{"QBAbstractFX", false},  // registered, not an effect
                                           TypeCase{"FX", false},  // registered, not a wrapper
                                           TypeCase{"NoSuchEffect", false}, TypeCase{"", false}));

// Every wrapper, switched on and turning its knob, renders without allocating and stays finite.
class QBAbstractFXRealtimeTest : public ::testing::TestWithParam<std::string> {};

TEST_P(QBAbstractFXRealtimeTest, RendersWithoutAllocatingAfterWarmUp) {
    auto effect = QBAbstractFX::effectWithType(GetParam(), kFormat, 512);
    ASSERT_TRUE(effect);
    effect->setBpmValue(124.0f);
    effect->setWetDryValue(0.7f);
    effect->setEnabled(true);
    const std::vector<float> noiseLeft = SignalProbe::noise(512, 1, 0.5f);
    const std::vector<float> noiseRight = SignalProbe::noise(512, 2, 0.5f);
    std::vector<float> left = noiseLeft;
    std::vector<float> right = noiseRight;
    EffectRenderer renderer(*effect);
    bool finite = true;
    const platform::rt::AudioThreadScope audioThread;
    for (int i = 0; i < 8; ++i) renderer.process(left.data(), right.data(), 512);
    // Counting starts after eight warm-up blocks, and the vectors and renderer above exist
    // already, so their allocations stay out of the count.
    const qbtest::AllocationCounter allocations;
    for (int i = 0; i < 200; ++i) {
        // process() works on these buffers in place; without the refill each block would feed the
        // previous output back into the effect.
        std::copy(noiseLeft.begin(), noiseLeft.end(), left.begin());
        std::copy(noiseRight.begin(), noiseRight.end(), right.begin());
        // Sweeps the knob from 0.0 to 1.0 in steps of 0.1 and starts over, so i = 13 gives 0.2.
        effect->setParameterValue(static_cast<float>(i % 11) / 10.0f);
        if (i == 100) effect->setWetDryValue(0.2f);
        renderer.process(left.data(), right.data(), 512);
        // Gathered in a flag and asserted after the count, because a failing EXPECT in the loop
        // would allocate its message.
        finite = finite && SignalProbe::allFinite(left) && SignalProbe::allFinite(right);
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_TRUE(finite);
}

namespace {

// Every effect wrapper of the registry, each as it registered itself.
std::vector<std::string> registeredWrappers()
{
    std::vector<std::string> types;
    for (const FXDescriptor& descriptor : FXRegistry::shared().descriptors())
        if (descriptor.family == FXFamily::wrapper) types.emplace_back(descriptor.type);
    return types;
}

}  // namespace

// GoogleTest evaluates this list while it is being initialised, not during static initialisation,
// so wrappers registered by static initialisers are already in the registry.
INSTANTIATE_TEST_SUITE_P(Wrappers, QBAbstractFXRealtimeTest, ::testing::ValuesIn(registeredWrappers()));
