// Every preset class of a built engine effect (the one table of Support/BuiltEngineEffects),
// loaded from its bundled file and played in a deck's effect container as the render thread
// pulls it: it loads, renders clicks and noise cleanly, switches on and off without a jump, and
// the render thread stays free of allocations, waiting locks and system calls while tempo, knob
// and preset change.
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/SBAbstractFX.h"
#include "Classes/effects/SBPresetFX.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/BlockingLockCounter.h"
#include "Support/BuiltEngineEffects.h"
#include "Support/ClickTrack.h"
#include "Support/DeckEffectContainer.h"
#include "Support/EffectRenderer.h"
#include "Support/FixedBeatSource.h"
#include "Support/SignalProbe.h"
#include "Support/SystemCallWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);
constexpr std::uint32_t kMaxFrames = 4096;
constexpr double kPlusSixDbfs = 1.9952623149688795;

// A deck's container with the equaliser, the filter knob and a beat, playing at 120 BPM.
struct PresetDeck {
    PresetDeck() { qbtest::setUpDeckEffectContainer(*container, beat, kFormat, kMaxFrames); }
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
    platform::Ref<QBFXContainer> container = platform::make<QBFXContainer>(kFormat, kMaxFrames);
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

class SBPresetRenderTest : public ::testing::TestWithParam<const SBPresetClass*> {};

}  // namespace

TEST_P(SBPresetRenderTest, ThePresetLoadsWithAnswerOne) {
    const SBPresetClass& c = *GetParam();
    if (!c.presetName) GTEST_SKIP() << c.className << " plays the host's own settings";
    auto host = SBQuibLib::createHostForFXIndex(static_cast<std::uint32_t>(c.fxIndex), 44100.0);
    ASSERT_NE(host, nullptr) << "no effect for FX index " << c.fxIndex;
    const auto path = platform::Bundle::main().pathForResource(c.presetName, "sbt", SBAbstractFX::kPresetFolder);
    ASSERT_TRUE(path) << c.presetName;
    EXPECT_EQ(host->loadPreset(path->c_str()), 1);
}

TEST_P(SBPresetRenderTest, ClicksAndNoiseComeOutFiniteAndBelowPlusSixDbfs) {
    const std::vector<float> signal = clicksThenNoise();
    for (const float knob : {0.0f, 0.5f, 1.0f}) {
        PresetDeck deck;
        deck.slot(GetParam()->className, knob).setEnabled(true);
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

TEST_P(SBPresetRenderTest, LoadsItsFileAndPlaysClicksAndNoiseCleanly) {
    const SBPresetClass& c = *GetParam();
    PresetDeck deck;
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
            EXPECT_LE(SignalProbe::peak(out), kPlusSixDbfs) << c.className << " knob " << knob;
        }
        fx->setEnabled(false);
    }
}

TEST_P(SBPresetRenderTest, SwitchingOnAndOffKeepsTheOutputContinuous) {
    // A low tone steps little from frame to frame; a switch that jumped would step far more
    // than the effect itself does while it runs, or than the dry tone.
    const std::vector<float> tone = SignalProbe::sine(110.0, 44100 * 3, 0.5f);
    const auto largestStepOf = [&](bool on, bool toggling) {
        PresetDeck deck;
        QBAbstractFX& fx = deck.slot(GetParam()->className, 0.5f);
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

INSTANTIATE_TEST_SUITE_P(Built, SBPresetRenderTest, ::testing::ValuesIn(qbtest::renderedPresetClasses()),
                         [](const ::testing::TestParamInfo<const SBPresetClass*>& info) {
                             return std::string(info.param->className);
                         });

// The built effects that no preset class plays, with the host's own settings: finite and free
// of denormals (their level is a preset's to choose: the host's settings play fully wet).
class SBUnpresetEffectRenderTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SBUnpresetEffectRenderTest, ClicksAndNoiseComeOutFiniteWithoutDenormals) {
    const std::vector<float> signal = clicksThenNoise();
    for (const float knob : {0.0f, 0.5f, 1.0f}) {
        PresetDeck deck;
        auto fx = platform::make<SBAbstractFX>();
        ASSERT_TRUE(fx->initWithFXTypeAndPresetName(GetParam(), std::nullopt, kFormat, kMaxFrames));
        deck.container->installEffect(fx, QBFXContainer::kFx1);
        fx->setParameterValue(knob);
        fx->setEnabled(true);
        std::vector<float> left = signal, right = signal;
        deck.render(left, right);
        for (const std::vector<float>* side : {&left, &right}) {
            EXPECT_TRUE(SignalProbe::allFinite(*side)) << "knob " << knob;
            EXPECT_FALSE(SignalProbe::anyDenormal(*side)) << "knob " << knob;
        }
        EXPECT_GT(SignalProbe::largestDifference(left, signal), 0.01) << "knob " << knob << ": the effect did nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Built, SBUnpresetEffectRenderTest, ::testing::ValuesIn(qbtest::renderedIndexesWithoutPresetClass()),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) { return "FXIndex" + std::to_string(info.param); });

TEST(SBPresetRenderAllTest, TheRenderThreadNeitherAllocatesNorWaitsWhileTempoKnobAndPresetChangeInOneSlot) {
    const std::vector<const SBPresetClass*> classes = qbtest::renderedPresetClasses();
    ASSERT_FALSE(classes.empty());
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
    deck.slot(classes.front()->className, 0.5f).setEnabled(true);
    for (int block = 0; block < 16; ++block) renderBlock();

    watching = qbtest::SystemCallWatcher::available() && watcher.attach();
    const qbtest::AllocationCounter allocations;
    const qbtest::BlockingLockCounter locks;
    std::size_t next = 0;
    for (int block = 0; block < 600 * static_cast<int>(classes.size()); ++block) {
        if (block % 600 == 0) {
            // Another preset in the slot, made on this (the control) thread between blocks.
            QBAbstractFX& fx = deck.slot(classes[next++ % classes.size()]->className, 0.5f);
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

TEST(SBPresetRenderAllTest, TheRenderThreadNeitherAllocatesNorWaitsWithTwoSlotsChanging) {
    // Every built preset class, and the built effects that no preset class plays.
    std::vector<std::function<platform::Ref<QBAbstractFX>()>> makers;
    for (const SBPresetClass* c : qbtest::renderedPresetClasses())
        makers.push_back([c] { return QBAbstractFX::effectWithType(c->className, kFormat, kMaxFrames); });
    for (const std::int32_t index : qbtest::renderedIndexesWithoutPresetClass())
        makers.push_back([index]() -> platform::Ref<QBAbstractFX> {
            auto fx = platform::make<SBAbstractFX>();
            if (!fx->initWithFXTypeAndPresetName(index, std::nullopt, kFormat, kMaxFrames)) return nullptr;
            return fx;
        });
    ASSERT_FALSE(makers.empty());
    PresetDeck deck;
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
