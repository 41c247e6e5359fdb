// Every preset class of the engine's effects in a deck's slot: its preset loads, it renders
// clicks and noise cleanly, it switches on and off without a jump, and the render thread stays
// free of allocations, waiting locks and system calls while tempo, knob and preset change.
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/SBAbstractFX.h"
#include "Classes/effects/SBPresetFX.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/BlockingLockCounter.h"
#include "Support/DeckEffectContainer.h"
#include "Support/ClickTrack.h"
#include "Support/EffectRenderer.h"
#include "Support/FixedBeatSource.h"
#include "Support/SignalProbe.h"
#include "Support/SystemCallWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

// The preset classes whose effects are built, each block kept by the effects it covers.
const std::vector<std::string> kRenderedPresetClasses = {
    // Stutter, Guitar Amp, Vowel Filter
    "SBStandarte",
    "SBDynaDrive",
    "SBGressor",
    "SBJaiJaiJaJa",
    "SBVowelLfo",
};

const platform::StreamFormat kRenderFormat = platform::StreamFormat::render(2);
constexpr std::uint32_t kRenderMaxFrames = 4096;
constexpr double kPlusSixDbfs = 1.9952623;

// A deck's container with the equaliser, the filter knob and a beat, playing at 120 BPM.
struct PresetDeck {
    PresetDeck() { qbtest::setUpDeckEffectContainer(*container, beat, kRenderFormat, kRenderMaxFrames); }
    QBAbstractFX& slot(const std::string& type, float knob) {
        container->setFx1Type(type);
        QBAbstractFX* fx = container->fx1();
        EXPECT_NE(fx, nullptr) << type;
        fx->setParameterValue(knob);
        return *fx;
    }
    void render(std::vector<float>& left, std::vector<float>& right, std::size_t block = 512) {
        qbtest::EffectRenderer(*container).render(left, right, block);
    }

    platform::Ref<qbtest::FixedBeatSource> beat = platform::make<qbtest::FixedBeatSource>();
    platform::Ref<QBFXContainer> container = platform::make<QBFXContainer>(kRenderFormat, kRenderMaxFrames);
};

// Four seconds: a click on every beat at 120 BPM, then a burst of noise at -6 dBFS (the deck's
// equaliser turns uniform noise into noise of higher peaks; full scale would pass +6 dBFS there
// with no effect at all).
std::vector<float> clicksThenNoise() {
    std::vector<double> beats;
    for (int b = 0; b < 4; ++b) beats.push_back(0.5 * b);
    std::vector<float> signal = qbtest::ClickTrack::render(beats, 88200, 0.9f);
    const std::vector<float> noise = SignalProbe::noise(44100, 21, 0.5f);
    signal.insert(signal.end(), noise.begin(), noise.end());
    signal.resize(signal.size() + 44100, 0.0f);  // and the tail
    return signal;
}

class SBPresetFXRenderTest : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(SBPresetFXRenderTest, ThePresetLoadsWithAnswerOne) {
    const SBPresetClass* presetClass = SBPresetFX::presetClassNamed(GetParam());
    ASSERT_NE(presetClass, nullptr);
    auto host = SBQuibLib::createHostForFXIndex(static_cast<std::uint32_t>(presetClass->fxIndex), 44100.0);
    ASSERT_NE(host, nullptr) << "no effect for FX index " << presetClass->fxIndex;
    ASSERT_NE(presetClass->presetName, nullptr);
    const auto path = platform::Bundle::main().pathForResource(presetClass->presetName, "sbt", SBAbstractFX::kPresetFolder);
    ASSERT_TRUE(path) << presetClass->presetName;
    EXPECT_EQ(host->loadPreset(path->c_str()), 1);
}

TEST_P(SBPresetFXRenderTest, ClicksAndNoiseComeOutFiniteAndBelowPlusSixDbfs) {
    const std::vector<float> signal = clicksThenNoise();
    for (const float knob : {0.0f, 0.5f, 1.0f}) {
        PresetDeck deck;
        deck.slot(GetParam(), knob).setEnabled(true);
        std::vector<float> left = signal, right = signal;
        deck.render(left, right);
        for (const std::vector<float>* side : {&left, &right}) {
            EXPECT_TRUE(SignalProbe::allFinite(*side)) << "knob " << knob;
            EXPECT_FALSE(SignalProbe::anyDenormal(*side)) << "knob " << knob;
            EXPECT_LE(SignalProbe::peak(*side), kPlusSixDbfs) << "knob " << knob;
        }
        EXPECT_GT(SignalProbe::largestDifference(left, signal), 0.01) << "knob " << knob << ": the effect did nothing";
    }
}

TEST_P(SBPresetFXRenderTest, SwitchingOnAndOffKeepsTheOutputContinuous) {
    // A low tone steps little from frame to frame; a switch that jumped would step far more
    // than the effect itself does while it runs, or than the dry tone.
    const std::vector<float> tone = SignalProbe::sine(110.0, 44100 * 3, 0.5f);
    const auto largestStepOf = [&](bool on, bool toggling) {
        PresetDeck deck;
        QBAbstractFX& fx = deck.slot(GetParam(), 0.5f);
        fx.setEnabled(on);
        std::vector<float> left = tone, right = tone;
        for (std::size_t done = 0, block = 0; done < left.size(); done += 300, ++block) {
            if (toggling && block % 7 == 3) fx.setEnabled(!fx.enabled());
            const std::size_t n = std::min<std::size_t>(300, left.size() - done);
            std::vector<float> l(left.begin() + done, left.begin() + done + n), r(right.begin() + done, right.begin() + done + n);
            deck.render(l, r, n);
            std::copy(l.begin(), l.end(), left.begin() + done);
            std::copy(r.begin(), r.end(), right.begin() + done);
        }
        return std::max(SignalProbe::largestStep(left), SignalProbe::largestStep(right));
    };
    const double steady = std::max(largestStepOf(true, false), largestStepOf(false, false));
    EXPECT_LE(largestStepOf(false, true), steady * 1.5 + 0.02);
}

INSTANTIATE_TEST_SUITE_P(EngineEffects, SBPresetFXRenderTest, ::testing::ValuesIn(kRenderedPresetClasses),
                         [](const auto& info) { return info.param; });

TEST(SBPresetFXRenderAllTest, TheRenderThreadNeitherAllocatesNorWaitsWhileTempoKnobAndPresetChange) {
    PresetDeck deck;
    std::vector<float> left(512), right(512);
    const std::vector<float> noise = SignalProbe::noise(512, 22, 0.7f);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    buffers[0] = {1, 512 * 4, left.data()};
    buffers[1] = {1, 512 * 4, right.data()};
    std::uint32_t flags = 0;
    bool finite = true;
    qbtest::SystemCallWatcher watcher;
    bool watching = false;
    const auto renderBlock = [&] {
        left = noise;
        right = noise;
        const platform::rt::AudioThreadScope audioThread;
        if (watching) watcher.arm();
        deck.container->processBuffer(buffers, 512, &flags, platform::RenderTime{}, &flags);
        if (watching) watcher.disarm();
        finite = finite && SignalProbe::allFinite(left) && SignalProbe::allFinite(right);
    };
    deck.slot(kRenderedPresetClasses.front(), 0.5f).setEnabled(true);
    for (int block = 0; block < 16; ++block) renderBlock();

    watching = qbtest::SystemCallWatcher::available() && watcher.attach();
    const qbtest::AllocationCounter allocations;
    const qbtest::BlockingLockCounter locks;
    std::size_t next = 0;
    for (int block = 0; block < 600 * static_cast<int>(kRenderedPresetClasses.size()); ++block) {
        if (block % 600 == 0) {
            // Another preset in the slot, made on this (the control) thread between blocks.
            QBAbstractFX& fx = deck.slot(kRenderedPresetClasses[next++ % kRenderedPresetClasses.size()], 0.5f);
            fx.setEnabled(true);
        }
        QBAbstractFX& fx = *deck.container->fx1();
        fx.setBpmValue(45.0f + 155.0f * static_cast<float>(block % 300) / 299.0f);  // 45 to 200 BPM, and back
        fx.setParameterValue(static_cast<float>(block % 100) / 99.0f);
        if (block % 150 == 75) fx.setEnabled(!fx.enabled());
        renderBlock();
    }
    if (watching) watcher.detach();
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(locks.count(), 0u);
    EXPECT_EQ(watcher.stretchesWithCalls(), 0u) << "first system call: " << watcher.firstCall();
    EXPECT_TRUE(finite);
}
