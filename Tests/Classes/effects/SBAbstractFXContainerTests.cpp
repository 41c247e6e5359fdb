// The engine effects in a deck's effect container, as the render thread pulls it.
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/SBAbstractFX.h"
#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/Bundle.h"
#include "Support/AllocationCounter.h"
#include "Support/BlockingLockCounter.h"
#include "Support/DeckEffectContainer.h"
#include "Support/EffectRenderer.h"
#include "Support/FixedBeatSource.h"
#include "Support/SignalProbe.h"
#include "Support/SystemCallWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);
constexpr std::uint32_t kMaxFrames = 4096;

// A deck's container with the equaliser, the filter knob and one slot.
struct Deck {
    // Runs after the members below are built, so the container and the beat source are there to be
    // wired up.
    Deck() { qbtest::setUpDeckEffectContainer(*container, beat, kFormat, kMaxFrames); }
    SBAbstractFX& slot(std::string_view type, float knob) {
        // Setting the type replaces what the slot held, so a reference returned earlier for this
        // slot should not be used afterwards.
        container->setFx1Type(type);
        auto* fx = dynamic_cast<SBAbstractFX*>(container->fx1());
        EXPECT_NE(fx, nullptr) << type;
        fx->setParameterValue(knob);
        return *fx;
    }
    // The renderer is temporary but the container is not: filter states, fades and the beat
    // position carry over from one call to the next. The signal passes the equaliser and filter
    // knob as well, so tests compare with a reference deck rather than with the raw input.
    std::vector<float> render(std::vector<float> signal, std::size_t block = 512) {
        return EffectRenderer(*container).renderMono(std::move(signal), block);
    }

    platform::Ref<qbtest::FixedBeatSource> beat = platform::make<qbtest::FixedBeatSource>();
    platform::Ref<QBFXContainer> container = platform::make<QBFXContainer>(kFormat, kMaxFrames);
};

const SBMultiModeFilterVurozuz& filterOf(const SBAbstractFX& fx) {
    // The reference cast throws std::bad_cast if the engine runs some other effect, so a wrong
    // type ends the test instead of giving wrong readings.
    return dynamic_cast<const SBMultiModeFilterVurozuz&>(dynamic_cast<const SBQuibLib*>(fx.host())->engine().effect());
}

// |H(f)| in dB from what a linear stage made of white noise.
double gainDb(const std::vector<float>& in, const std::vector<float>& out, double hz) {
    // Only the second half is measured, after the filters have settled: for 88200 samples, 44100
    // from index 44100. Dividing by the input's amplitude at the same frequency takes the uneven
    // spectrum of the noise out of the result.
    const std::size_t from = in.size() / 2, count = in.size() / 2;
    return SignalProbe::toDb(SignalProbe::toneAmplitude(out, hz, from, count) / SignalProbe::toneAmplitude(in, hz, from, count));
}

}  // namespace

TEST(SBAbstractFXContainerTest, LowPassX1CutsWhereItsCurvesAndTheFilterMappingSay) {
    const std::vector<float> noise = SignalProbe::noise(88200, 11, 0.5f);
    Deck reference;  // the same equaliser and filter knob, no slot effect
    const std::vector<float> dry = reference.render(noise);

    Deck open;
    open.slot("SBLowPassFilter", 0.0f).setEnabled(true);
    const std::vector<float> wide = open.render(noise);
    // Read after rendering, because the cutoff reaches the filter while blocks are processed.
    EXPECT_EQ(filterOf(*dynamic_cast<SBAbstractFX*>(open.container->fx1())).leftFilter().cutoffHz(), 20000.0f);
    EXPECT_GT(gainDb(dry, wide, 5000.0), -1.5);

    Deck closed;
    SBAbstractFX& fx = closed.slot("SBLowPassFilter", 1.0f);
    fx.setEnabled(true);
    const std::vector<float> narrow = closed.render(noise);
    // Knob 1 gives the host 0.86: cutoff 1 + 0.86 x (2 x 0 - 1) through the filter's mapping, 231 Hz.
    const float expected = SBDirectFilter::mappedCutoff(1.0f + 0.86f * (2.0f * 0.0f - 1.0f));
    EXPECT_EQ(filterOf(fx).leftFilter().cutoffHz(), expected);
    EXPECT_NEAR(expected, 231.3f, 0.5f);
    EXPECT_GT(gainDb(dry, narrow, 60.0), -3.0);
    EXPECT_LT(gainDb(dry, narrow, 2500.0), -40.0);
}

// Computes the engine's output and the dry signal separately, mixes them by the expected ramp and
// compares the result with the deck frame by frame.
TEST(SBAbstractFXContainerTest, SwitchingOnRampsTheEnginePartInOver128Frames) {
    const std::vector<float> noise = SignalProbe::noise(512, 15, 0.5f);
    Deck reference;
    const std::vector<float> dry = reference.render(noise);  // what the slot receives

    // The engine's part alone: a host as the wrapper sets it up, fed the slot's input.
    auto host = SBQuibLib::createHostForFXIndex(0, 44100.0);
    const auto path = platform::Bundle::main().pathForResource("LowPassX1", "sbt", SBAbstractFX::kPresetFolder);
    ASSERT_TRUE(host && path);
    ASSERT_EQ(host->loadPreset(path->c_str()), 1);
    // The calls follow the order in which the wrapper makes them: 60 BPM at construction, then the
    // switch-on, then the tempo and the scaled knob. 0.86 is what the low-pass preset sends for
    // knob 1.
    host->setBPM(60.0);
    host->setEnabled(true);
    host->setBPM(120.0);
    host->setKnob(0.86f);
    // The host processes in place, so it gets copies and dry stays intact for the mix below.
    std::vector<float> wet = dry, wetRight = dry;
    host->process(wet.data(), wetRight.data(), 512, 0.0);
    // If wet and dry were nearly the same, any ramp would pass the comparison below.
    ASSERT_GT(SignalProbe::largestDifference(wet, dry), 0.1);

    Deck deck;
    deck.slot("SBLowPassFilter", 1.0f).setEnabled(true);
    const std::vector<float> out = deck.render(noise);
    for (std::size_t j = 0; j < 512; ++j) {
        // The ramp divides by 127 so that its last frame reaches exactly 1: frame 0 is all dry,
        // frame 64 is 64 / 127 = 0.504 wet, frame 127 is all wet and later frames stay there.
        const float rise = j < SBAbstractFX::kRampFrames ? static_cast<float>(j) / 127.0f : 1.0f;
        ASSERT_NEAR(out[j], wet[j] * rise + dry[j] * (1.0f - rise), 1e-6) << j;
    }
}

TEST(SBAbstractFXContainerTest, AQuantisedPresetStartsOnTheNextBeat) {
    const std::vector<float> noise = SignalProbe::noise(44100, 12, 0.5f);
    Deck reference;
    const std::vector<float> dry = reference.render(noise);

    Deck deck;
    // A beat at 120 BPM is 22050 frames, so from 11025 the next one is another 11025 frames away.
    deck.beat->offset = 11025;  // half a beat into the bar at 120 BPM
    SBAbstractFX& fx = deck.slot("SBWobbelPass", 0.5f);
    fx.setEnabled(true);
    const std::vector<float> out = deck.render(noise);
    // Until the beat 11025 frames on, the engine passes its input and the switch-on ramp only
    // crossfades the dry signal with itself.
    for (std::size_t i = 0; i < 11025; ++i) ASSERT_NEAR(out[i], dry[i], 1e-6) << i;
    // Starts 375 frames after the beat, leaving the effect time to set in. The check only asks
    // that something audible changed.
    EXPECT_GT(SignalProbe::largestDifference(std::vector<float>(out.begin() + 11400, out.end()),
                                             std::vector<float>(dry.begin() + 11400, dry.end())),
              0.05);
}

TEST(SBAbstractFXContainerTest, SwitchedOffTheEngineFadesThenTheBlocksAreUntouched) {
    const std::vector<float> noise = SignalProbe::noise(44100, 13, 0.5f);
    Deck reference;
    Deck deck;
    SBAbstractFX& fx = deck.slot("SBHighPassFilter", 0.8f);
    fx.setEnabled(true);
    deck.render(noise);
    // The reference gets the same signal in the same pieces. The equaliser and filter knob keep
    // state, and the exact comparison at the end holds only if both decks have the same history.
    reference.render(noise);
    fx.setEnabled(false);
    // Three control periods of fade (600 frames), then the block that ends it ramps back to dry.
    deck.render(std::vector<float>(noise.begin(), noise.begin() + 1024));
    // These 1024 frames cover the 600 of the fade and leave room for the ramp back to dry; their
    // output is not compared, since the two decks still differ here.
    reference.render(std::vector<float>(noise.begin(), noise.begin() + 1024));
    // Exact comparison: once the fade is over, the slot must leave the samples alone, not mix them
    // with a wet part of 0 that could round.
    EXPECT_EQ(deck.render(noise), reference.render(noise));
}

// Two engine effects run at once while tempo, knobs and switches change between blocks, as a deck
// would do during play. Over 2000 blocks of 512 frames, the processing may not allocate, wait for
// a lock or make a system call.
TEST(SBAbstractFXContainerTest, TheRenderThreadNeitherAllocatesNorWaits) {
    Deck deck;
    SBAbstractFX& low = deck.slot("SBLowPassFilter", 0.0f);
    deck.container->setFx2Type("SBWobbelbass");
    // The reference stays good to the end, as no slot changes its type after this.
    QBAbstractFX& wobble = *deck.container->fx2();
    low.setEnabled(true);
    wobble.setEnabled(true);

    const std::vector<float> noise = SignalProbe::noise(512, 14);
    std::vector<float> left(512), right(512);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    buffers[0] = {1, 512 * 4, left.data()};
    buffers[1] = {1, 512 * 4, right.data()};
    std::uint32_t flags = 0;
    bool finite = true;
    qbtest::SystemCallWatcher watcher;
    bool watching = false;
    const auto renderBlock = [&] {
        left = noise;  // copying into buffers of the same size allocates nothing
        right = noise;
        const platform::rt::AudioThreadScope audioThread;
        // Armed around the container's call only, so that refilling the buffers and checking them
        // are not counted.
        if (watching) watcher.arm();
        deck.container->processBuffer(buffers, 512, &flags, platform::RenderTime{}, &flags);
        if (watching) watcher.disarm();
        // Gathered into one flag and checked after the loop, which keeps assertions out of the
        // measured stretch.
        finite = finite && SignalProbe::allFinite(left) && SignalProbe::allFinite(right);
    };
    for (int block = 0; block < 16; ++block) renderBlock();  // warm-up

    watching = qbtest::SystemCallWatcher::available() && watcher.attach();
    // Created after the warm-up, so what the first blocks set up does not count.
    const qbtest::AllocationCounter allocations;
    const qbtest::BlockingLockCounter locks;
    for (int block = 0; block < 2000; ++block) {
        const float bpm = 45.0f + 155.0f * static_cast<float>(block % 500) / 499.0f;  // 45 to 200, four times
        low.setBpmValue(bpm);
        wobble.setBpmValue(bpm);
        low.setParameterValue(static_cast<float>(block % 100) / 99.0f);
        // Runs from 1 down to 0 over 70 blocks while the other knob climbs over 100, so the pairs
        // of values keep shifting: at block 70 this knob is back at 1 and the other is at 70 / 99.
        wobble.setParameterValue(1.0f - static_cast<float>(block % 70) / 69.0f);
        // Both effects flip together, 13 times in all, from block 75 to block 1875, so fades out
        // and ramps in are measured too.
        if (block % 150 == 75) {
            low.setEnabled(!low.enabled());
            wobble.setEnabled(!wobble.enabled());
        }
        renderBlock();
    }
    if (watching) watcher.detach();
    // Where the watcher is available it must also have attached; otherwise the count of 0 below
    // would prove nothing.
    EXPECT_EQ(watching, qbtest::SystemCallWatcher::available());
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(locks.count(), 0u);
    EXPECT_EQ(watcher.stretchesWithCalls(), 0u) << "first system call: " << watcher.firstCall();
    EXPECT_TRUE(finite);
}
