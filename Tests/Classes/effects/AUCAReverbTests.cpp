/*
 * Drives a reverb effect from outside and checks what a host relies on: when a knob value is
 * applied, which audio unit is asked for, how the tail sounds, when the unit is reset and what a
 * failed render answers. The rendering tests mostly start from onReverb, which hands back an
 * initialised effect already switched on, and push sample vectors through an EffectRenderer. Two
 * small subclasses reach the protected side of the effect, one to count applied values and one to
 * break the unit. Each rendering test opens its audio thread scope before it touches the effect.
 */
#include "Classes/effects/AUCAReverb.h"

#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Foundation/Log.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

// Uses EXPECT_TRUE because a fatal GoogleTest assertion returns without a value and so doesn't
// compile in a function that returns the effect.
platform::Ref<AUCAReverb> onReverb(std::uint32_t maxFrames = 512) {
    auto reverb = platform::make<AUCAReverb>();
    EXPECT_TRUE(reverb->initWithFormat(kFormat, maxFrames));
    reverb->setEnabled(true);
    return reverb;
}

// A reverb whose unit stops rendering: it answers the unit's failure.
class BrokenReverb : public AUCAReverb {
public:
    // Called after a successful initWithFormat, so that the failure shows up in the render call
    // and not in the set-up.
    void breakUnit() { audioUnit()->uninitialize(); }
};

// A reverb that counts the knobs it is asked to apply.
class CountingReverb : public AUCAReverb {
public:
    int applied = 0;
    // Starts at a value the test never sets, so it can't be mistaken for an applied knob.
    float last = -1.0f;

protected:
    // Records the value without passing it on to the base class, so the count depends only on when
    // the effect decides to apply a knob.
    void applyParameterValue(float value) noexcept override {
        ++applied;
        last = value;
    }
};

}  // namespace

TEST(AUCAReverbTest, AKnobIsAppliedOnlyWhenItChanges) {
    auto reverb = platform::make<CountingReverb>();
    ASSERT_TRUE(reverb->initWithFormat(kFormat, 512));
    reverb->setParameterValue(0.4f);
    reverb->setParameterValue(0.4f);
    reverb->setBpmValue(100.0f);  // re-sends the same knob
    // Three calls lead to one application: the first 0.4 is new, the second is equal, and the
    // tempo change sends the same 0.4 once more.
    EXPECT_EQ(reverb->applied, 1);
    reverb->setParameterValue(0.6f);
    EXPECT_EQ(reverb->applied, 2);
    EXPECT_FLOAT_EQ(reverb->last, 0.6f);
    EXPECT_FLOAT_EQ(reverb->parameterValue(), 0.6f);
}

TEST(AUCAReverbTest, NamesItsUnitExplicitlyAndTheBaseNamesNoneAndAnswersNil) {
    auto reverb = platform::make<AUCAReverb>();
    ASSERT_TRUE(reverb->componentDesc().has_value());
    EXPECT_EQ(reverb->componentDesc()->type, platform::ComponentType::effect);
    EXPECT_EQ(reverb->componentDesc()->subType, platform::ComponentSubType::reverb);

    auto base = platform::make<AUCAAbstractFX>();
    EXPECT_FALSE(base->componentDesc().has_value());
    // Must be in place before initWithFormat runs, because the log line expected below is written
    // during that call.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(base->initWithFormat(kFormat, 512));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "error opening audio unit instance");
}

TEST(AUCAReverbTest, AnImpulseGrowsATailThatDecaysAndEveryBlockStaysClean) {
    const platform::rt::AudioThreadScope audioThread;  // the unit renders on an audio thread only
    auto reverb = onReverb();
    const std::vector<float> out = EffectRenderer(*reverb).renderMono(SignalProbe::impulse(44100 * 4, 0));
    // Sums the squares in double over a window; 4410 frames are a tenth of a second at 44100 Hz,
    // and the latest window ends at 3.1 s, inside the 4 s rendered.
    const auto energy = [&](std::size_t from, std::size_t count) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(out[i]) * out[i];
        return sum;
    };
    EXPECT_GT(energy(4410, 4410), 1e-4);  // a tail a tenth of a second in
    EXPECT_LT(energy(44100 * 3, 4410), energy(4410, 4410) * 1e-3);  // 2.2 s decay: far down after 3 s
    EXPECT_TRUE(SignalProbe::allFinite(out));
    EXPECT_FALSE(SignalProbe::anyDenormal(out));
    // Frame 0 holds the impulse itself, so the limit is checked from frame 1 on.
    EXPECT_LT(SignalProbe::peak(std::vector<float>(out.begin() + 1, out.end())), 0.5);
}

TEST(AUCAReverbTest, EachSwitchResetsTheUnitAndOffLeavesTheBuffer) {
    const platform::rt::AudioThreadScope audioThread;  // the unit renders on an audio thread only
    auto reverb = onReverb();
    // The later counts are read after a render, so the test holds whether a reset happens in
    // setEnabled or in the block that follows.
    EXPECT_EQ(reverb->unitResets(), 1u);  // made reset
    EffectRenderer renderer(*reverb);
    renderer.renderMono(SignalProbe::impulse(4096, 0));
    EXPECT_EQ(reverb->unitResets(), 2u);  // switched on
    reverb->setEnabled(false);
    const std::vector<float> noise = SignalProbe::noise(2048, 3);
    EXPECT_EQ(renderer.renderMono(noise), noise);
    EXPECT_EQ(reverb->unitResets(), 3u);  // switched off
    reverb->setEnabled(true);
    const std::vector<float> silence = renderer.renderMono(std::vector<float>(8192, 0.0f));
    EXPECT_EQ(reverb->unitResets(), 4u);
    EXPECT_EQ(SignalProbe::peak(silence), 0.0);  // the old tail is gone
}

TEST(AUCAReverbTest, KnobAndWetDryChangeNothingAndLongBlocksRenderInPieces) {
    const platform::rt::AudioThreadScope audioThread;  // the unit renders on an audio thread only
    const std::vector<float> input = SignalProbe::noise(20000, 8, 0.5f);
    auto plain = onReverb(512);
    auto turned = onReverb(512);
    turned->setParameterValue(0.9f);
    turned->setWetDryValue(0.1f);
    // One side gets 40 blocks of 500 frames, the other a single call of 20000, far above the 512
    // prepared for. Exact equality therefore covers both claims: the knob and the mix leave the
    // sound alone, and the way the input is cut up does too.
    EXPECT_EQ(EffectRenderer(*plain).renderMono(input, 500), EffectRenderer(*turned).renderMono(input, 20000));
}

TEST(AUCAReverbTest, AFailingRenderLeavesTheBlockAndAnswersTheStatus) {
    const platform::rt::AudioThreadScope audioThread;  // the unit renders on an audio thread only
    auto reverb = platform::make<BrokenReverb>();
    ASSERT_TRUE(reverb->initWithFormat(kFormat, 512));
    reverb->setEnabled(true);
    reverb->breakUnit();
    std::vector<float> left = SignalProbe::noise(512, 1), right = SignalProbe::noise(512, 2);
    // Copied first, because process works in place on the same buffers.
    const std::vector<float> before = left;
    EXPECT_NE(EffectRenderer(*reverb).process(left.data(), right.data(), 512), 0);
    EXPECT_EQ(left, before);
}
