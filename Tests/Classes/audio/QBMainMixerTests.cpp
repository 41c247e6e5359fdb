/*
 * Tests the levels the main mixer sets on a matrix mixer, from an input bus to main outputs 0 and
 * 1 and headphone outputs 2 and 3. A table case applies the initial volumes, makes its own
 * changes, plays left 1.0 and right 0.5 on one bus and compares the four outputs. With those
 * inputs a stereo path keeps a 2 to 1 ratio, while a mono path gives 0.75 times its level. Two
 * further tests cover setting levels by key name and rendering without allocations.
 */
#include "Classes/audio/QBMainMixer.h"

#include "Classes/audio/MatrixMixerRig.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr std::uint32_t kDeck1 = 0;
constexpr std::uint32_t kSampler1 = QBMainMixer::kSampler1Bus;
constexpr std::uint32_t kRecPlayer = QBMainMixer::kRecPlayerBus;
// A gain of 6 dB as an amplitude factor: 10 to the power 6/20, about 1.995.
const float kSixDecibels = std::pow(10.0f, 0.3f);

struct MixCase {
    const char* name;
    std::uint32_t bus;                          // plays left 1.0, right 0.5
    std::function<void(QBMainMixer&)> setUp;    // after the initial volumes
    std::array<float, 4> expected;              // outputs 0–3
};

class QBMainMixerLevelTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(QBMainMixerLevelTest, RoutesTheBusToTheOutputsAtItsLevels)
{
    const MixCase& c = GetParam();
    qbtest::MatrixMixerRig rig;
    auto mixer = platform::make<QBMainMixer>(rig.wrapper);
    // Comes before the case's own changes, which it would otherwise overwrite. Cases state only
    // what differs from this starting point.
    mixer->setInitialVolumes();
    c.setUp(*mixer);
    rig.play(c.bus, 1.0f, 0.5f);
    const std::array<float, 4> out = rig.render();
    for (std::size_t o = 0; o < 4; ++o) EXPECT_NEAR(out[o], c.expected[o], 1e-4) << "output " << o;
}

// The crossfader at 0.5 with the initial linear curve gives each deck 0.5.
INSTANTIATE_TEST_SUITE_P(
    Decks, QBMainMixerLevelTest,
    ::testing::Values(
        MixCase{"Initial", kDeck1, [](QBMainMixer&) {}, {0.5f, 0.25f, 0, 0}},
        MixCase{"FaderIsCubed", kDeck1,
                [](QBMainMixer& m) {
                    // With the crossfader fully on deck 1 only the fader counts: 0.5 cubed is
                    // 0.125, and the right input of 0.5 comes out at 0.0625.
                    m.setMasterCrossfade(0.0f);
                    m.setTurntable1InputVolume(0.5f);
                },
                {0.125f, 0.0625f, 0, 0}},
        MixCase{"FullMiddleCurve", kDeck1,
                [](QBMainMixer& m) {
                    m.setMasterCrossfadeStyle(1);
                    // The linear curve would leave deck 1 at 0.25 here. This curve still gives
                    // 0.5.
                    m.setMasterCrossfade(0.75f);
                },
                {0.5f, 0.25f, 0, 0}},
        MixCase{"CrossfaderAtOtherEnd", kDeck1, [](QBMainMixer& m) { m.setMasterCrossfade(1.0f); }, {0, 0, 0, 0}},
        MixCase{"DeckOnSideTwo", kDeck1,
                [](QBMainMixer& m) {
                    m.setTurntable1CrossfadeAssignment(2);
                    // On side two the deck rises with the crossfader: 0.75 here, where side one
                    // would give 0.25.
                    m.setMasterCrossfade(0.75f);
                },
                {0.75f, 0.375f, 0, 0}},
        MixCase{"DeckOffTheCrossfader", kDeck1,
                [](QBMainMixer& m) {
                    m.setTurntable1CrossfadeAssignment(0);
                    // The far end would silence a deck on side one. Unassigned, the deck ignores
                    // the crossfader.
                    m.setMasterCrossfade(1.0f);
                },
                {1.0f, 0.5f, 0, 0}},
        MixCase{"PreCuedHearsCueOnly", kDeck1, [](QBMainMixer& m) { m.setIsPrecueing1(true); },
                {0.5f, 0.25f, 1.0f, 0.5f}},
        MixCase{"PreCueMixQuarterKeepsFullCue", kDeck1,
                [](QBMainMixer& m) {
                    m.setIsPrecueing1(true);
                    // The cue stays at 1.0 and the deck's share of the main isn't added on top of
                    // it.
                    m.setPreCueMix(0.25f);
                },
                {0.5f, 0.25f, 1.0f, 0.5f}},
        MixCase{"PreCueMixQuarterGivesAnEighthOfTheMain", kDeck1,
                [](QBMainMixer& m) {
                    m.setMasterCrossfade(0.0f);
                    // The deck isn't pre-cued, so the headphones carry just its share of the main:
                    // an eighth of 1.0 on the left and of 0.5 on the right.
                    m.setPreCueMix(0.25f);
                },
                {1.0f, 0.5f, 0.125f, 0.0625f}},
        MixCase{"PreCueMixAtMainHearsTheMainLevel", kDeck1,
                [](QBMainMixer& m) {
                    m.setIsPrecueing1(true);
                    // At the main end the headphones follow the main level, so the crossfader's
                    // 0.5 replaces the full cue.
                    m.setPreCueMix(1.0f);
                },
                {0.5f, 0.25f, 0.5f, 0.25f}},
        MixCase{"CueVolumeIsCubed", kDeck1,
                [](QBMainMixer& m) {
                    m.setIsPrecueing1(true);
                    m.setPreCueVolume(0.5f);
                },
                {0.5f, 0.25f, 0.125f, 0.0625f}},
        MixCase{"MainVolumeIsCubed", kDeck1, [](QBMainMixer& m) { m.setMainOutVolume(0.5f); },
                {0.0625f, 0.03125f, 0, 0}},
        MixCase{"SystemVolumeLeavesTheMainAtUnity", kDeck1,
                [](QBMainMixer& m) {
                    m.setMainOutVolume(0.5f);
                    // The main volume of 0.5 would be cubed and give 0.0625. With the system
                    // volume in use that factor drops out and only the crossfader's 0.5 is left.
                    m.setUseSystemVolume(true);
                },
                {0.5f, 0.25f, 0, 0}},
        MixCase{"GainAndPanLeft", kDeck1,
                [](QBMainMixer& m) {
                    m.setMasterCrossfade(0.0f);
                    m.setTurntable1Gain(6.0f);
                    // Panning left lowers only the right side, by half: 0.5 * 0.5 * 1.995 is about
                    // 0.499, while the left keeps the full gain.
                    m.setTurntable1Pan(-0.5f);
                },
                {kSixDecibels, 0.25f * kSixDecibels, 0, 0}},
        MixCase{"GainAndPanRight", kDeck1,
                [](QBMainMixer& m) {
                    m.setMasterCrossfade(0.0f);
                    m.setTurntable1Gain(6.0f);
                    // The mirror case: the left is halved and the right keeps the full gain on its
                    // input of 0.5.
                    m.setTurntable1Pan(0.5f);
                },
                {0.5f * kSixDecibels, 0.5f * kSixDecibels, 0, 0}},
        // Main in mono on the left, the headphone mix in mono on the right at the cue volume.
        MixCase{"SplitOutput", kDeck1,
                [](QBMainMixer& m) {
                    m.setPreCueingPossible(true);
                    m.setIsPrecueing1(true);
                    m.setPreCueVolume(0.5f);
                    // Left is the mean of the main pair, (0.5 + 0.25) / 2 = 0.375. Right is the
                    // mean of the cue, (1.0 + 0.5) / 2 = 0.75, times the cubed cue volume of
                    // 0.125. The crossfader has no effect on the cue.
                    m.setSplitOutputMode(true);
                },
                {0.375f, 0.75f * 0.125f, 0, 0}},
        MixCase{"SplitCue", kDeck1,
                [](QBMainMixer& m) {
                    m.setIsPrecueing1(true);
                    m.setPreCueMix(0.5f);
                    // The main outputs stay in stereo and the headphones are divided: the cue in
                    // mono on the left at 0.75, the main in mono on the right at 0.375.
                    m.setSplitCueMode(true);
                },
                {0.5f, 0.25f, 0.75f, 0.375f}},
        MixCase{"UnloadedDeckIsOff", kDeck1, [](QBMainMixer& m) { m.setTurntable1Active(false); }, {0, 0, 0, 0}},
        MixCase{"SecondDeckMirrorsTheFirst", 1,
                [](QBMainMixer& m) {
                    m.setIsPrecueing2(true);
                    // Deck 2 is at full level at this end of the crossfader, where deck 1 would be
                    // silent.
                    m.setMasterCrossfade(1.0f);
                },
                {1.0f, 0.5f, 1.0f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither the samplers nor the player are attenuated by the crossfader, so they reach the main at
// 1.0 although it stands at 0.5. The player moves from the main to the headphones as soon as
// pre-cueing is possible.
INSTANTIATE_TEST_SUITE_P(
    SamplersAndPlayer, QBMainMixerLevelTest,
    ::testing::Values(
        MixCase{"SamplerOnMainOnly", kSampler1, [](QBMainMixer&) {}, {1.0f, 0.5f, 0, 0}},
        MixCase{"SamplerInHeadphonesThroughMainShare", kSampler1, [](QBMainMixer& m) { m.setPreCueMix(0.25f); },
                {1.0f, 0.5f, 0.125f, 0.0625f}},
        MixCase{"SamplerSplitOutput", kSampler1,
                [](QBMainMixer& m) {
                    m.setPreCueMix(1.0f);
                    // The sampler reaches the right side through its share of the main, so with
                    // the mix at the main end both sides carry the same mono level of 0.75.
                    m.setSplitOutputMode(true);
                },
                {0.75f, 0.75f, 0, 0}},
        MixCase{"SamplerSplitCue", kSampler1,
                [](QBMainMixer& m) {
                    m.setPreCueMix(1.0f);
                    // The sampler isn't a cue source, so the cue side on the left stays silent and
                    // the main side on the right gets it in mono.
                    m.setSplitCueMode(true);
                },
                {1.0f, 0.5f, 0, 0.75f}},
        MixCase{"PlayerOnMainWithoutCueOutput", kRecPlayer, [](QBMainMixer&) {}, {1.0f, 0.5f, 0, 0}},
        MixCase{"PlayerInHeadphonesOnly", kRecPlayer, [](QBMainMixer& m) { m.setPreCueingPossible(true); },
                {0, 0, 1.0f, 0.5f}},
        MixCase{"PlayerOnTheRightWithSplitOutput", kRecPlayer,
                [](QBMainMixer& m) {
                    m.setPreCueingPossible(true);
                    // The player belongs to the headphone mix, which split output puts on the
                    // right, so the left stays silent.
                    m.setSplitOutputMode(true);
                },
                {0, 0.75f, 0, 0}},
        MixCase{"PlayerSplitCue", kRecPlayer,
                [](QBMainMixer& m) {
                    m.setPreCueingPossible(true);
                    // The player is heard on the cue side, the left of the headphones, and not on
                    // the main side.
                    m.setSplitCueMode(true);
                },
                {0, 0, 0.75f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QBMainMixerTest, BindsItsDesignedKeysByName)
{
    qbtest::MatrixMixerRig rig;
    auto mixer = platform::make<QBMainMixer>(rig.wrapper);
    mixer->setInitialVolumes();
    mixer->setValueForKey(platform::Value(0.0f), platform::Key("masterCrossfade"));
    mixer->setValueForKey(platform::Value(0.5f), platform::Key("turntable1InputVolume"));
    mixer->setValueForKey(platform::Value(true), platform::Key("isPrecueing1"));
    EXPECT_FLOAT_EQ(mixer->turntableInputVolume(0), 0.5f);
    EXPECT_TRUE(mixer->isPrecueing(0));
    rig.play(kDeck1, 1.0f, 1.0f);
    const auto out = rig.render();
    // The key values have reached the matrix: the fader's 0.5 is cubed to 0.125 on the main, while
    // the cue on output 2 stays at 1.0, unaffected by the fader.
    EXPECT_NEAR(out[0], 0.125f, 1e-6);
    EXPECT_NEAR(out[2], 1.0f, 1e-6);
}

TEST(QBMainMixerTest, RendersWithoutAllocatingWhileLevelsChange)
{
    qbtest::MatrixMixerRig rig;
    auto mixer = platform::make<QBMainMixer>(rig.wrapper);
    mixer->setInitialVolumes();
    for (std::uint32_t bus = 0; bus < qbtest::MatrixMixerRig::kBuses; ++bus) rig.play(bus, 0.5f, 0.25f);
    // A first render before counting starts keeps any one-time setup out of the count.
    rig.render();
    const qbtest::AllocationCounter allocations;
    for (int cycle = 0; cycle < 200; ++cycle) {
        // Steps through 0.0 to 1.0 in tenths and starts over. The counter covers these level
        // changes as well as the renders.
        mixer->setMasterCrossfade(float(cycle % 11) / 10.0f);
        // Alternates between 128 and 512 frames, so a change of block size must not allocate
        // either.
        rig.render(cycle % 2 ? 512 : 128);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
