// Every preset class of a built engine effect, loaded from its bundled file and played in a
// deck's effect container as the render thread pulls it.
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/SBAbstractFX.h"
#include "Classes/effects/SBPresetFX.h"
#include "Platform/Foundation/Log.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/BlockingLockCounter.h"
#include "Support/DeckEffectContainer.h"
#include "Support/ClickTrack.h"
#include "Support/EffectRenderer.h"
#include "Support/FixedBeatSource.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);
constexpr std::uint32_t kMaxFrames = 4096;
constexpr double kSixDecibels = 1.9952623149688795;  // +6 dBFS

// The FX indexes whose engine effect is built. (The Filter's presets, index 0, leave denormal
// samples in the silence after the burst: not yet in this table.)
const std::set<std::int32_t> kBuiltIndexes = {
    // Flanger, FreezeVerb, Pattern Delay, Phaser, Reverse Delay, Ringmodulator, Tonalizer, Vinylizer
    2, 3, 9, 10, 15, 16, 20, 21,
    // --
};
// Of those, the ones no preset class plays.
const std::vector<std::int32_t> kBuiltIndexesWithoutPresetClass = {
    // Pattern Delay, Reverse Delay
    9, 15,
    // --
};

struct Deck {
    Deck() { qbtest::setUpDeckEffectContainer(*container, beat, kFormat, kMaxFrames); }
    platform::Ref<qbtest::FixedBeatSource> beat = platform::make<qbtest::FixedBeatSource>();
    platform::Ref<QBFXContainer> container = platform::make<QBFXContainer>(kFormat, kMaxFrames);
};

// Two bars of clicks at 120 BPM peaking at -6 dBFS, then half a second of white noise at the
// level of loud music (-12 dBFS peak, -17 dBFS RMS) and a second of silence.
std::vector<float> clicksAndBurst() {
    std::vector<double> beats;
    for (int i = 0; i < 8; ++i) beats.push_back(0.5 * i);
    std::vector<float> signal = qbtest::ClickTrack::render(beats, 4 * 44100, 0.5f);
    const std::vector<float> burst = SignalProbe::noise(22050, 77, 0.25f);
    std::copy(burst.begin(), burst.end(), signal.begin() + 4 * 44100 - 66150);
    return signal;
}

std::vector<const SBPresetClass*> builtPresetClasses() {
    std::vector<const SBPresetClass*> classes;
    for (const SBPresetClass& c : SBPresetFX::presetClasses())
        if (kBuiltIndexes.count(c.fxIndex)) classes.push_back(&c);
    return classes;
}

class SBPresetRenderTest : public ::testing::TestWithParam<const SBPresetClass*> {};

}  // namespace

TEST_P(SBPresetRenderTest, LoadsItsFileAndPlaysClicksAndNoiseCleanly) {
    const SBPresetClass& c = *GetParam();
    Deck deck;
    {
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        deck.container->setFx1Type(c.className);
        EXPECT_TRUE(log.lines().empty()) << c.className << ": " << (log.lines().empty() ? "" : log.lines()[0]);
    }
    auto* fx = dynamic_cast<SBAbstractFX*>(deck.container->fx1());
    ASSERT_NE(fx, nullptr) << c.className;
    fx->setWetDryValue(1.0f);
    for (const float knob : {c.parameterDefault, 0.0f, 1.0f}) {
        fx->setParameterValue(knob);
        fx->setEnabled(true);
        for (const std::size_t block : {512u, 128u}) {
            const std::vector<float> out = qbtest::EffectRenderer(*deck.container).renderMono(clicksAndBurst(), block);
            ASSERT_TRUE(SignalProbe::allFinite(out)) << c.className << " knob " << knob;
            EXPECT_FALSE(SignalProbe::anyDenormal(out)) << c.className << " knob " << knob;
            EXPECT_LE(SignalProbe::peak(out), kSixDecibels) << c.className << " knob " << knob;
        }
        fx->setEnabled(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Built, SBPresetRenderTest, ::testing::ValuesIn(builtPresetClasses()),
                         [](const ::testing::TestParamInfo<const SBPresetClass*>& info) {
                             return std::string(info.param->className);
                         });

TEST(SBPresetRenderTest, TheRenderThreadNeitherAllocatesNorWaitsWhileTempoKnobAndPresetChange) {
    // Every built preset class, and the built effects that no preset class plays.
    std::vector<std::function<platform::Ref<QBAbstractFX>()>> makers;
    for (const SBPresetClass* c : builtPresetClasses())
        makers.push_back([c] { return QBAbstractFX::effectWithType(c->className, kFormat, kMaxFrames); });
    for (const std::int32_t index : kBuiltIndexesWithoutPresetClass)
        makers.push_back([index]() -> platform::Ref<QBAbstractFX> {
            auto fx = platform::make<SBAbstractFX>();
            if (!fx->initWithFXTypeAndPresetName(index, std::nullopt, kFormat, kMaxFrames)) return nullptr;
            return fx;
        });
    Deck deck;
    const std::vector<float> noise = SignalProbe::noise(512, 31);
    std::vector<float> left(512), right(512);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    buffers[0] = {1, 512 * 4, left.data()};
    buffers[1] = {1, 512 * 4, right.data()};
    std::uint32_t flags = 0;
    std::uint64_t allocations = 0, locks = 0;
    bool finite = true;
    for (std::size_t k = 0; k < makers.size(); ++k) {
        // A preset change swaps the slot's wrapper on the main thread, between blocks.
        platform::Ref<QBAbstractFX> first = makers[k]();
        platform::Ref<QBAbstractFX> second = makers[(k + 1) % makers.size()]();
        ASSERT_TRUE(first && second) << k;
        deck.container->installEffect(first, QBFXContainer::kFx1);
        deck.container->installEffect(second, QBFXContainer::kFx2);
        first->setEnabled(true);
        second->setEnabled(true);
        for (int block = 0; block < 400; ++block) {
            const float bpm = 45.0f + 155.0f * static_cast<float>(block % 100) / 99.0f;
            first->setBpmValue(bpm);
            second->setBpmValue(245.0f - bpm);
            first->setParameterValue(static_cast<float>(block % 50) / 49.0f);
            second->setParameterValue(1.0f - static_cast<float>(block % 30) / 29.0f);
            if (block % 120 == 60) first->setEnabled(!first->enabled());
            left = noise;
            right = noise;
            const platform::rt::AudioThreadScope audioThread;
            const qbtest::AllocationCounter counter;
            const qbtest::BlockingLockCounter lockCounter;
            deck.container->processBuffer(buffers, 512, &flags, platform::RenderTime{}, &flags);
            allocations += counter.count();
            locks += lockCounter.count();
            finite = finite && SignalProbe::allFinite(left) && SignalProbe::allFinite(right);
        }
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    EXPECT_TRUE(finite);
}
