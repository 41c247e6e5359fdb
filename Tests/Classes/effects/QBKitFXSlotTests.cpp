// The wrappers over the effect kits and the reverb unit as a deck's effect slot plays them: each
// renders clicks and noise cleanly at every knob, and the render thread stays free of
// allocations, waiting locks and system calls while tempo, knob, wet/dry, kit preset and the
// effect in the slot change.
#include "Classes/effects/QBChorusFlanger.h"
#include "Classes/effects/QBFXContainer.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/BlockingLockCounter.h"
#include "Support/ClickTrack.h"
#include "Support/DeckEffectContainer.h"
#include "Support/EffectRenderer.h"
#include "Support/FixedBeatSource.h"
#include "Support/SignalProbe.h"
#include "Support/SystemCallWatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);
constexpr std::uint32_t kMaxFrames = 4096;
// The linear amplitude of +6 dB: 10^(6/20) = 1.9953, about twice full scale.
constexpr double kPlusSixDbfs = 1.9952623149688795;
// The names also become test name suffixes, so they may hold only letters, digits and underscores.
// The render thread test walks the array by index.
const char* const kTypes[] = {"QBDelay", "QBChorusFlanger", "QBPhaser", "ZPHighPassFilter", "ZPLowPassFilter", "AUCAReverb"};

// The members below are built before this constructor's body runs, so the container and beat
// source exist when they are wired together.
struct SlotDeck {
    SlotDeck() { qbtest::setUpDeckEffectContainer(*container, beat, kFormat, kMaxFrames); }
    // The reference is to the effect the container holds now. After another setFx1Type it has to
    // be fetched again, as the long loop below does for each block.
    QBAbstractFX& slot(const std::string& type) {
        container->setFx1Type(type);
        QBAbstractFX* fx = container->fx1();
        EXPECT_NE(fx, nullptr) << type;
        return *fx;
    }

    platform::Ref<qbtest::FixedBeatSource> beat = platform::make<qbtest::FixedBeatSource>();
    platform::Ref<QBFXContainer> container = platform::make<QBFXContainer>(kFormat, kMaxFrames);
};

class QBKitFXSlotTest : public ::testing::TestWithParam<const char*> {};

}  // namespace

// The signal is 88200 frames of clicks, 44100 of noise and 44100 of silence, 176400 in all. The
// silence matters for the denormal check: decaying feedback and reverb tails reach tiny values
// only once the input stops.
TEST_P(QBKitFXSlotTest, ClicksAndNoiseComeOutFiniteWithoutDenormalsAndBelowPlusSixDbfs) {
    // Clicks on the beat at 120 BPM peaking at -6 dBFS, a burst of noise, and a tail of silence.
    std::vector<double> beats;
    for (int b = 0; b < 4; ++b) beats.push_back(0.5 * b);
    std::vector<float> signal = qbtest::ClickTrack::render(beats, 88200, 0.5f);
    const std::vector<float> noise = SignalProbe::noise(44100, 21, 0.5f);
    signal.insert(signal.end(), noise.begin(), noise.end());
    signal.resize(signal.size() + 44100, 0.0f);
    // A new deck for each knob value keeps the tail of one run out of the next.
    for (const float knob : {0.0f, 0.5f, 1.0f}) {
        SlotDeck deck;
        QBAbstractFX& fx = deck.slot(GetParam());
        fx.setParameterValue(knob);
        fx.setEnabled(true);
        std::vector<float> left = signal, right = signal;
        {
            // The scope covers the rendering alone and closes before the expectations, which may
            // allocate when they report a failure.
            const platform::rt::AudioThreadScope audioThread;
            qbtest::EffectRenderer(*deck.container).render(left, right, 512);
        }
        for (const auto* out : {&left, &right}) {
            EXPECT_TRUE(SignalProbe::allFinite(*out)) << knob;
            EXPECT_FALSE(SignalProbe::anyDenormal(*out)) << knob;
            EXPECT_LT(SignalProbe::peak(*out), kPlusSixDbfs) << knob;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wrappers, QBKitFXSlotTest, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(QBKitFXSlotAllTest, TheRenderThreadNeitherAllocatesNorWaitsWhileTempoKnobAndPresetChange) {
    SlotDeck deck;
    std::vector<float> left(512), right(512);
    const std::vector<float> noise = SignalProbe::noise(512, 22, 0.7f);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    // One channel per buffer, 512 floats of 4 bytes: 2048 bytes. The pointers stay valid as long
    // as the vectors are not resized.
    buffers[0] = {1, 512 * 4, left.data()};
    buffers[1] = {1, 512 * 4, right.data()};
    std::uint32_t flags = 0;
    bool finite = true;
    qbtest::SystemCallWatcher watcher;
    bool watching = false;
    const auto renderBlock = [&] {
        // Assigning a vector of the same size reuses the storage, so the pointers in buffers still
        // hold.
        left = noise;
        right = noise;
        const platform::rt::AudioThreadScope audioThread;
        // The watcher is armed for the container's call alone; copying the input and checking the
        // output stay outside.
        if (watching) watcher.arm();
        deck.container->processBuffer(buffers, 512, &flags, platform::RenderTime{}, &flags);
        if (watching) watcher.disarm();
        finite = finite && SignalProbe::allFinite(left) && SignalProbe::allFinite(right);
    };
    deck.slot(kTypes[0]).setEnabled(true);
    // Warm-up, so that work done once in the first blocks is over before the counters below exist.
    for (int block = 0; block < 16; ++block) renderBlock();

    watching = qbtest::SystemCallWatcher::available() && watcher.attach();
    const qbtest::AllocationCounter allocations;
    const qbtest::BlockingLockCounter locks;
    const int blocksEach = 400;
    // 400 blocks for each of the six types, 2400 in all; block / 400 runs from 0 to 5 and picks
    // the type.
    for (int block = 0; block < blocksEach * static_cast<int>(std::size(kTypes)); ++block) {
        if (block % blocksEach == 0) deck.slot(kTypes[block / blocksEach]).setEnabled(true);  // made between blocks
        QBAbstractFX& fx = *deck.container->fx1();
        fx.setBpmValue(45.0f + 155.0f * static_cast<float>(block % 300) / 299.0f);  // 45 to 200 BPM, and back
        fx.setParameterValue(static_cast<float>(block % 100) / 99.0f);
        fx.setWetDryValue(static_cast<float>(block % 70) / 69.0f);
        // The cast gives null for the other effects. The flanger is in the slot for blocks 400 to
        // 799, so block / 50 runs from 8 to 15 and the modulo brings it into the preset range.
        if (auto* flanger = dynamic_cast<QBChorusFlanger*>(&fx); flanger && block % 50 == 0)
            flanger->setPresetValue((block / 50) % ChorusFlangerKit::kPresetCount);
        // Flips at blocks 75, 225, 375 and so on. The first effect goes off at 75, on at 225 and
        // off at 375; block 400 then puts in the next one, switched on.
        if (block % 150 == 75) fx.setEnabled(!fx.enabled());
        renderBlock();
    }
    if (watching) watcher.detach();
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(locks.count(), 0u);
    EXPECT_EQ(watcher.stretchesWithCalls(), 0u) << "first system call: " << watcher.firstCall();
    EXPECT_TRUE(finite);
}
