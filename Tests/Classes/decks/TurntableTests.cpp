/*
 * Exercises a deck through its methods and keys: loading, starting and stopping, ramps, spins,
 * seeks, tempo, key, filter, loops and flags. The fixture writes the tempo range setting, installs
 * a manual clock and then builds a two-deck model, so ramps and spins advance just when a test
 * runs the driver. Its load helper takes a deck through track, duration and success flag in that
 * order. Tests then read the outcome from the deck, its song or its effect entries. The last two
 * tests go through the program's own model root instead.
 */
#include "Classes/decks/Turntable.h"

#include "Classes/core/Recorder.h"
#include "Classes/core/DJAnimation.h"
#include "Classes/core/Effect.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/effects/FX.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "DeckTestModel.h"
#include "DeckTestSettings.h"
#include "DeckTestTrack.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using platform::Value;
using platform::ValueDictionary;
using namespace std::chrono_literals;
using qbtest::SettingsScope;

/// The audio side as a deck sees it: a position and a rate the test sets.
class FakeAudioTime : public platform::Object, public TurntableAudioTimeDelegate {
public:
    float currentAbsoluteTimeForTurntable(Turntable&) override { return position; }
    float currentSlipModeTimeForTurntable(Turntable&) override { return slipPosition; }
    bool isSlippingOnTurntable(Turntable&) override { return slipping; }
    float currentAudioRateForTurntable(Turntable&) override { return rate; }
    // Gives a flat spectrum. The buffer is the caller's, and exactly bins entries are written.
    void fillArrayForTurntable(Turntable&, float* spectrum, std::uint32_t bins, bool, bool) override
    {
        for (std::uint32_t i = 0; i < bins; ++i) spectrum[i] = 1.0f;
    }
    float position = 0.0f;
    float slipPosition = 0.0f;
    float rate = 1.0f;
    bool slipping = false;
};

class TurntableTest : public ::testing::Test {
protected:
    ~TurntableTest() override
    {
        // A running ramp or spin holds its deck; stop them so that no deck outlives its test.
        for (Turntable* each : {model->deck1.get(), model->deck2.get()}) {
            each->stopSpinningAnimation();
            each->setIsHandOnTurntable(false);
        }
    }
    // Puts a new track on the deck and returns the song made for it. The song is fetched after
    // setSongTrack, because a reference taken earlier would still name the previous song. The
    // success flag comes last, so whoever reacts to it finds the duration already set.
    platform::Ref<Song> load(Turntable& target, float duration, const ValueDictionary& attributes = {})
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        for (const auto& [key, value] : attributes) track->setAttribute(key, value);
        track->setURL(platform::URL::fileURL("/music/track.mp3"));
        target.setSongTrack(track);
        const platform::Ref<Song> song = target.song();
        song->setDuration(duration);
        song->setLoadingSuccess(true);
        return song;
    }
    platform::Ref<Song> load(float duration, const ValueDictionary& attributes = {})
    {
        return load(deck, duration, attributes);
    }
    Effect& entry(const char* key) { return *deck.effect(key); }

    // Declared before the model so that the decks find the range when they are built, and restored
    // after they are gone.
    SettingsScope settings{{{"DJTempoSliderRange", Value(0.1)}}};
    // Has to exist before the decks, whose animations run on the main run loop and take their time
    // from this clock.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    // Shorthand for the first deck. The model owns it, so this reference is good as long as the
    // model member lives.
    Turntable& deck = *model->deck1;
};

// Creation and song ----------------------------------------------------------------------

TEST_F(TurntableTest, NewDeckHasTheFactoryTable)
{
    EXPECT_EQ(deck.turntableNumber(), 1);
    // The bounds are 1 - 0.1 and 1 + 0.1, from the DJTempoSliderRange value the fixture wrote.
    EXPECT_FLOAT_EQ(entry("tempo").minValue(), 0.9f);
    EXPECT_FLOAT_EQ(entry("tempo").maxValue(), 1.1f);
    for (const char* disabled : {"filter", "delay", "reverb", "pitch"}) EXPECT_FALSE(entry(disabled).isEnabled()) << disabled;
    EXPECT_EQ(deck.effects()->count(), 12u);
    EXPECT_EQ(deck.fx1()->type(), "BCDelay");
    EXPECT_EQ(deck.fx3()->type(), "SVTempoGate");
    // The fourth slot exists but has no type yet, while the numbered slots start with one.
    EXPECT_EQ(deck.optionalFx()->type(), "");
    EXPECT_FALSE(deck.song()->loadingSuccess());
    EXPECT_FALSE(deck.isPausedOrPlayingIsTemporary());
}

TEST_F(TurntableTest, PlayingWithoutALoadedSongDoesNothing)
{
    deck.setPlayingIsTemporary(true);
    deck.setIsPlaying(true);
    EXPECT_FALSE(deck.isPlaying());
    // The start was refused, yet the stop request still clears the temporary flag, so it cannot
    // linger until a later start.
    deck.setIsPlaying(false);
    EXPECT_FALSE(deck.playingIsTemporary());
    // Without a loaded song neither a ramp nor a spin object may be created, since there is no
    // playback to move.
    deck.setIsPlayingRamped(true, 1.0f);
    EXPECT_FALSE(deck.startStopAnimation());
    deck.spinInDirectionReverse(true, true);
    EXPECT_FALSE(deck.spinningAnimation());
}

TEST_F(TurntableTest, StartAndStopSetTheSpeed)
{
    load(100.0f);
    // Set while the deck stands still: the tempo is picked up when playing starts, as
    // temporarySpeed then shows.
    entry("tempo").setCurrentValue(1.05f);
    deck.setIsPlaying(true);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 1.05f);
    // Reversing keeps the size of the speed and changes its sign, both in the running speed and in
    // the speed the deck reports: 1.05 becomes -1.05.
    deck.setReverse(true);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), -1.05f);
    EXPECT_FLOAT_EQ(deck.turntableSpeed(), -1.05f);
    deck.setPlayingIsTemporary(true);
    deck.setIsPlaying(false);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 0.0f);
    EXPECT_FALSE(deck.playingIsTemporary());
}

TEST_F(TurntableTest, ObserverOfTheSongPathFollowsANewSong)
{
    std::vector<bool> seen;
    const platform::Observation observation = model->observe(
        "turntable1.song.loadingSuccess", platform::Observe::newValue,
        [&](const platform::Change& change) { seen.push_back(change.newValue.toBool()); });
    const platform::Ref<Song> first = load(100.0f);   // a new song (false), then its success (true)
    const platform::Ref<Song> second = load(50.0f);
    // Two loads give at least false, true, false, true: replacing the song is itself reported,
    // because the value at the end of the path changes with it.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_TRUE(seen.back());
    seen.clear();
    first->setLoadingSuccess(false);   // the old song is no longer watched
    EXPECT_TRUE(seen.empty());
    // The watch must have moved to the new song, and the deck's own snapshot has to follow as
    // well.
    second->setLoadingSuccess(false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen.front());
    EXPECT_FALSE(deck.songState().loadingSuccess);
}

TEST_F(TurntableTest, SongStateFollowsTheSong)
{
    load(120.0f, {{"Protected", Value(true)}});
    const Turntable::SongState state = deck.songState();
    EXPECT_TRUE(state.loadingSuccess);
    EXPECT_TRUE(state.isProtected);
    EXPECT_FLOAT_EQ(state.duration, 120.0f);
    // Unloading leaves the deck with a song that is not loaded, so the snapshot falls back to no
    // success and a duration of 0.
    deck.unload();
    EXPECT_FALSE(deck.songState().loadingSuccess);
    EXPECT_FLOAT_EQ(deck.songState().duration, 0.0f);
}

TEST_F(TurntableTest, SongStateIsReadWholeFromAnyThread)
{
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // Polls snapshots while the main thread keeps loading. The load helper sets the duration
    // before the success flag, so the check also demands that a snapshot with 100 s but no success
    // never becomes visible.
    std::thread reader([&] {
        while (!stop.load(std::memory_order_acquire)) {
            const Turntable::SongState state = deck.songState();
            // every load below goes from (not loaded, 0 s) to (loaded, 100 s)
            if (state.loadingSuccess != (state.duration == 100.0f)) torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i) load(100.0f);
    stop.store(true, std::memory_order_release);
    // Joined before the counter is read and before the locals captured by reference go out of
    // scope.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(TurntableTest, ReplacingTheSongMarksTheTracks)
{
    auto played = platform::make<qbtest::DeckTestTrack>();
    // The attribute decides what happens to the mark when this track leaves the deck.
    played->setAttribute("_Played_", Value(true));
    deck.setSongTrack(played);
    auto next = platform::make<qbtest::DeckTestTrack>();
    // Replaces the first track, so two things happen: the played track that leaves gets mark 0,
    // and the one that arrives gets mark 2.
    deck.setSongTrack(next);
    EXPECT_EQ(played->objectForKey("_Marked_").toInt(), 0);
    EXPECT_EQ(next->objectForKey("_Marked_").toInt(), 2);
    auto unplayed = platform::make<qbtest::DeckTestTrack>();
    deck.setSongTrack(unplayed);
    EXPECT_EQ(next->objectForKey("_Marked_").toInt(), 2);   // not played: keeps its mark
}

TEST_F(TurntableTest, LoadingAnnouncesOnlyOnceAudioIsSetUp)
{
    int announcements = 0;
    const platform::Observation observation = deck.observe(
        Turntable::kAboutToLoadNewSong.name(), platform::Observe::newValue, [&](const platform::Change&) { ++announcements; });
    // Audio is not set up yet: the deck goes into its loading state, but observers of the
    // announcement hear nothing.
    deck.unload();
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(deck.loading());
    model->audioSetup = true;
    deck.unload();
    EXPECT_EQ(announcements, 1);
}

TEST_F(TurntableTest, OtherThreadsGetASongThatStaysAlive)
{
    const platform::Ref<Song> first = load(100.0f);
    platform::Ref<Song> taken;
    std::thread reader([&] { taken = deck.song(); });
    // After the join the reference written by the other thread can be read here without a race.
    reader.join();
    // The deck drops its own reference to the first song. The one taken on the other thread must
    // keep that song and its duration intact.
    load(50.0f);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken.get(), first.get());
    EXPECT_FLOAT_EQ(taken->duration(), 100.0f);
}

// Ramps -----------------------------------------------------------------------------------------

struct RampCase {
    const char* label;
    bool playing;          // before the request
    // Speed the deck is given just before the request, as if an earlier ramp had been cut short
    // there.
    float speedBefore;
    bool request;
    // Time for the whole way between standstill and the tempo. The ramp itself lasts the fraction
    // of it that the remaining speed difference makes up.
    float seconds;
    float tempo;
    std::optional<double> rampTime;   // none: no ramp
    float endSpeed;
};

class TurntableRampTest : public TurntableTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(TurntableRampTest, RampsTakeTheShareOfTheTimeThatIsLeft)
{
    const RampCase& c = GetParam();
    load(100.0f);
    // The order matters: the tempo first, then playing, which sets the speed to the tempo, and
    // last the speed override, which playing would otherwise overwrite.
    entry("tempo").setCurrentValue(c.tempo);
    if (c.playing) deck.setIsPlaying(true);
    deck.setTemporarySpeed(c.speedBefore);
    deck.setIsPlayingRamped(c.request, c.seconds);
    EXPECT_EQ(deck.isPlaying(), c.request);   // the flag changes at once
    if (c.rampTime) {
        ASSERT_TRUE(deck.startStopAnimation());
        EXPECT_NEAR(deck.startStopAnimation()->duration(), *c.rampTime, 1e-4);
        EXPECT_TRUE(deck.scratchingMode());
        // Halfway the ramp must still be there. The second run covers the other half plus 50 ms,
        // so the final step is surely delivered before the end state is checked.
        driver.runFor(platform::secondsToDuration(*c.rampTime * 0.5));
        EXPECT_TRUE(deck.startStopAnimation());
        driver.runFor(platform::secondsToDuration(*c.rampTime * 0.5 + 0.05));
    }
    EXPECT_FALSE(deck.startStopAnimation());
    EXPECT_FALSE(deck.scratchingMode());
    EXPECT_NEAR(deck.temporarySpeed(), c.endSpeed, 1e-5);
}

// Ramp time is seconds * |target - speedBefore| / tempo. A stop from 0.5 takes 0.6 * 0.5 = 0.3 s,
// and a start from 0.25 takes 2.0 * 0.75 = 1.5 s. At tempo 1.1 a stop from 1.25 takes 0.6 * 1.25 /
// 1.1, about 0.68 s, longer than the nominal time. Zero seconds means a jump to the end speed with
// no ramp object.
INSTANTIATE_TEST_SUITE_P(
    Table, TurntableRampTest,
    ::testing::Values(RampCase{"stopFromFullSpeed", true, 1.0f, false, 0.6f, 1.0f, 0.6, 0.0f},
                      RampCase{"stopFromHalfSpeed", true, 0.5f, false, 0.6f, 1.0f, 0.3, 0.0f},
                      RampCase{"startFromQuarterSpeed", false, 0.25f, true, 2.0f, 1.0f, 1.5, 1.0f},
                      RampCase{"stopAtFasterTempo", true, 1.25f, false, 0.6f, 1.1f, 0.6 * 1.25 / 1.1, 0.0f},
                      RampCase{"startWithoutDelay", false, 0.0f, true, 0.0f, 1.05f, std::nullopt, 1.05f},
                      RampCase{"stopWithoutDelay", true, 1.0f, false, 0.0f, 1.0f, std::nullopt, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableTest, FactorySettingsStartAtOnceAndStopOverSixTenths)
{
    SettingsScope ramps{{{"ZADevoridizStartDelay", Value(0.0f)},
                         {"ZADevoridizStopDelay", Value(0.6f)},
                         {"ZADevoridizStopDelayEnabled", Value(true)}}};
    load(100.0f);
    // Set through the key, the request carries no time, so the start and stop delays come from the
    // settings.
    deck.setValueForKey(Value(true), Turntable::kIsPlayingRamped);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 1.0f);
    EXPECT_FALSE(deck.startStopAnimation());
    deck.setValueForKey(Value(false), Turntable::kIsPlayingRamped);
    ASSERT_TRUE(deck.startStopAnimation());
    // The deck runs at its full tempo, so the whole 0.6 s of the setting applies.
    EXPECT_NEAR(deck.startStopAnimation()->duration(), 0.6, 1e-6);
    // The stop delay is still stored as 0.6; switching it off has to be enough to make the next
    // stop immediate.
    ramps.set("ZADevoridizStopDelayEnabled", Value(false));
    deck.setIsPlayingRamped(true);
    deck.setIsPlayingRamped(false);
    EXPECT_FALSE(deck.startStopAnimation());
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 0.0f);
}

TEST_F(TurntableTest, StopDuringAStartRampReversesFromWhereItIs)
{
    load(100.0f);
    deck.setIsPlayingRamped(true, 1.0f);
    driver.runFor(500ms);
    const float reached = deck.temporarySpeed();
    // Half of a one-second ramp to 1.0. The tolerance allows for the ramp advancing in steps.
    EXPECT_NEAR(reached, 0.5f, 0.02f);
    deck.setIsPlayingRamped(false, 0.6f);
    ASSERT_TRUE(deck.startStopAnimation());
    // The way back starts at the reached speed and not at full speed: about 0.6 * 0.5 = 0.3 s,
    // which the 400 ms below outlast.
    EXPECT_NEAR(deck.startStopAnimation()->duration(), 0.6 * reached, 1e-5);
    EXPECT_TRUE(deck.scratchingMode());   // the replaced ramp did not leave scratching mode
    driver.runFor(400ms);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 0.0f);
    EXPECT_FALSE(deck.scratchingMode());
}

TEST_F(TurntableTest, ProtectedSongRampsOnlyForLongDelays)
{
    load(100.0f, {{"Protected", Value(true)}});
    deck.setIsPlaying(true);
    // A short delay is ignored for a protected song: it stops at once. With 3 s, as below, the
    // ramp is made after all.
    deck.setIsPlayingRamped(false, 0.6f);
    EXPECT_FALSE(deck.startStopAnimation());
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 0.0f);
    deck.setIsPlaying(true);
    deck.setIsPlayingRamped(false, 3.0f);
    EXPECT_TRUE(deck.startStopAnimation());
}

TEST_F(TurntableTest, HandOnThePlatterStopsTheRamp)
{
    load(100.0f);
    deck.setIsPlaying(true);
    deck.setIsPlayingRamped(false, 2.0f);
    driver.runFor(500ms);
    // The hand takes over the platter, so the running ramp must end and take its scratching mode
    // with it.
    deck.setIsHandOnTurntable(true);
    EXPECT_FALSE(deck.startStopAnimation());
    EXPECT_FALSE(deck.scratchingMode());
    // The request to play is still honoured, but the speed is left to the hand instead of being
    // animated.
    deck.setIsPlayingRamped(true, 2.0f);   // a hand on the platter: no ramp
    EXPECT_FALSE(deck.startStopAnimation());
    EXPECT_TRUE(deck.isPlaying());
}

TEST_F(TurntableTest, EnteringScratchingModeStopsTheRampAndStaysInIt)
{
    load(100.0f);
    deck.setIsPlayingRamped(true, 2.0f);
    // The ramp had already switched scratching mode on, so this call changes no flag, yet it has
    // to take the mode over. Ending the ramp must not switch it off behind the caller's back.
    deck.setScratchingMode(true);
    EXPECT_FALSE(deck.startStopAnimation());
    EXPECT_TRUE(deck.scratchingMode());
    // The deck was told to play, so on leaving the mode its speed goes straight to the tempo, 1.0,
    // not to where the ramp was interrupted.
    deck.setScratchingMode(false);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 1.0f);
}

struct SpinCase {
    const char* label;
    // Says whether the deck's reverb entry is enabled, which the spin uses to choose its speeds.
    bool reverbStyle;
    bool backwards;
    bool stopWhenDone;
    bool playing;
    float startSpeed;
    float endSpeed;
    bool playingAfter;
};

class TurntableSpinTest : public TurntableTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(TurntableSpinTest, SpinsFromTheStyleSpeedToTheirEnd)
{
    const SpinCase& c = GetParam();
    load(100.0f);
    // Has to be set before the spin begins, as the start and end speeds are fixed when the
    // animation is made.
    entry("reverb").setIsEnabled(c.reverbStyle);
    if (c.playing) deck.setIsPlaying(true);
    deck.spinInDirectionReverse(c.backwards, c.stopWhenDone);
    ASSERT_TRUE(deck.spinningAnimation());
    EXPECT_TRUE(deck.scratchingMode());
    EXPECT_DOUBLE_EQ(deck.spinningAnimation()->duration(), Turntable::kSpinDuration);
    // The target is known from the beginning, so the end speed can be checked without waiting for
    // the spin to finish.
    EXPECT_EQ(deck.spinningAnimation()->endValueForKeyPath("temporarySpeed"), std::optional<float>(c.endSpeed));
    driver.runFor(17ms);   // the first step lies close to the start speed
    EXPECT_NEAR(deck.temporarySpeed(), c.startSpeed, 0.1f);
    // Together with the 17 ms before, this must be longer than kSpinDuration, or the spin would
    // still be running below.
    driver.runFor(2300ms);
    EXPECT_FALSE(deck.spinningAnimation());
    EXPECT_FALSE(deck.scratchingMode());
    EXPECT_EQ(deck.isPlaying(), c.playingAfter);
}

// Without reverb a spin starts at 5.5 and with it at 4.0, negative when backwards. A spin that
// keeps playing ends at the tempo, 1.0, even after a backspin. A plain spin to a stop ends at 0,
// while the reverb backspin ends at -1.0 and leaves the deck stopped all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, TurntableSpinTest,
    ::testing::Values(SpinCase{"backspinToStop", false, true, true, true, -5.5f, 0.0f, false},
                      SpinCase{"backspinKeepsPlaying", false, true, false, true, -5.5f, 1.0f, true},
                      SpinCase{"forwardSpinWhileStopped", false, false, false, false, 5.5f, 0.0f, false},
                      SpinCase{"reverbBackspinToStop", true, true, true, true, -4.0f, -1.0f, false},
                      SpinCase{"reverbForwardSpinKeepsPlaying", true, false, false, true, 4.0f, 1.0f, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Positions ---------------------------------------------------------------------------------------

TEST_F(TurntableTest, SeeksOutsideTheSongAreIgnored)
{
    load(100.0f);
    deck.setStartPosition(20.0f);
    // Seeks before 0 or past the 100 s duration are dropped rather than clamped: the position
    // stays 20 and becomes neither 0 nor 100.
    deck.setStartPosition(-1.0f);
    EXPECT_FLOAT_EQ(deck.startPosition(), 20.0f);
    deck.setStartPosition(100.5f);
    EXPECT_FLOAT_EQ(deck.startPosition(), 20.0f);
    int notices = 0;
    const platform::Observation observation = deck.observe(
        Turntable::kStartPosition.name(), platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    deck.setStartPosition(20.0f);
    EXPECT_EQ(notices, 1);   // an unchanged position is still a jump
}

struct LoopSeekCase {
    const char* label;
    float songTime;
    float target;
    bool loopingAfter;
};

class TurntableLoopSeekTest : public TurntableTest, public ::testing::WithParamInterface<LoopSeekCase> {};

TEST_P(TurntableLoopSeekTest, LeavingTheLoopRegionEndsTheLoop)
{
    const LoopSeekCase& c = GetParam();
    const platform::Ref<Song> song = load(100.0f);
    // The region is set before looping is switched on, because the deck checks its length at that
    // moment.
    song->setLoopStart(10.0f);
    song->setLoopEnd(14.0f);
    deck.setLooping(true);
    // The song's current time tells the deck whether the seek starts inside the loop.
    song->setCurrentTime(c.songTime);
    deck.setStartPosition(c.target);
    EXPECT_EQ(deck.looping(), c.loopingAfter);
    EXPECT_EQ(song->looping(), c.loopingAfter);
}

// The loop ends when a seek starts inside 10 to 14 and lands outside it, as 12 to 30 does. Going
// from 12 to 11 stays inside. Going from 40 to 30 never was inside, so the loop stays switched on.
INSTANTIATE_TEST_SUITE_P(Table, TurntableLoopSeekTest,
                         ::testing::Values(LoopSeekCase{"outOfTheLoop", 12.0f, 30.0f, false},
                                           LoopSeekCase{"insideTheLoop", 12.0f, 11.0f, true},
                                           LoopSeekCase{"fromOutside", 40.0f, 30.0f, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableTest, BackwardsAtTheVeryEndSeeksJustBeforeIt)
{
    load(100.0f);
    auto audio = platform::make<FakeAudioTime>();
    deck.setAudioTimeDelegate(audio.get());
    audio->position = 100.0f;
    // At 100 s of a 100 s song a negative speed has nothing to start from, so the deck seeks 1 ms
    // before the end.
    deck.setTemporarySpeed(-1.0f);
    EXPECT_FLOAT_EQ(deck.startPosition(), 100.0f - 0.001f);
}

struct NeedleCase {
    const char* label;
    float duration;
    float audioTime;
    float needle;
    float expected;
};

class TurntableNeedleTest : public TurntableTest, public ::testing::WithParamInterface<NeedleCase> {};

TEST_P(TurntableNeedleTest, NeedleLandsAtTheSameRecordAngle)
{
    const NeedleCase& c = GetParam();
    load(c.duration);
    auto audio = platform::make<FakeAudioTime>();
    // The deck does not keep the audio object alive, so the local reference has to last until the
    // needle has been moved.
    deck.setAudioTimeDelegate(audio.get());
    audio->position = c.audioTime;
    deck.setNeedlePosition(c.needle);
    EXPECT_NEAR(deck.needlePosition(), c.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, TurntableNeedleTest,
                         ::testing::Values(NeedleCase{"forward", 20.0f, 5.0f, 6.0f, 6.8f},
                                           NeedleCase{"backward", 20.0f, 5.0f, 3.0f, 3.2f},
                                           NeedleCase{"shortSong", 9.0f, 5.0f, 6.0f, 6.0f},
                                           NeedleCase{"beyondTheEnd", 20.0f, 5.0f, 19.5f, 19.9f},
                                           NeedleCase{"beforeTheStart", 20.0f, 1.0f, -3.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

struct BoundCase {
    const char* label;
    float duration;
    bool backwards;
    float position;
    float expected;
};

class TurntableBoundTest : public TurntableTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(TurntableBoundTest, KeepsAMarginFromTheEndItPlaysTowards)
{
    const BoundCase& c = GetParam();
    load(c.duration);
    // The direction decides which end needs the margin: the end of the song forwards, its
    // beginning backwards.
    if (c.backwards) deck.setReverse(true);
    EXPECT_FLOAT_EQ(deck.adjustedStartPositionRespectingSongBounds(c.position), c.expected);
}

// In a 100 s song the margin is 3 s, so 99 becomes 97 and 50 stays. In a 2 s song it shrinks to 1
// s: 1.8 forwards and 0.2 backwards both become 1.0. A 1 s song gets no margin, and both of its
// ends are kept.
INSTANTIATE_TEST_SUITE_P(Table, TurntableBoundTest,
                         ::testing::Values(BoundCase{"twoSecondsForwards", 2.0f, false, 1.8f, 1.0f},
                                           BoundCase{"twoSecondsBackwards", 2.0f, true, 0.2f, 1.0f},
                                           BoundCase{"oneSecondForwards", 1.0f, false, 1.0f, 1.0f},
                                           BoundCase{"oneSecondBackwards", 1.0f, true, 0.0f, 0.0f},
                                           BoundCase{"longSongForwards", 100.0f, false, 99.0f, 97.0f},
                                           BoundCase{"longSongInside", 100.0f, false, 50.0f, 50.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableTest, WithoutAnAudioSideThePositionQuestionsHaveDefaults)
{
    // With no delegate the deck answers for itself: time 0, no slip, and a rate of 1.0 rather than
    // 0, so calculations with the rate stay neutral.
    EXPECT_FLOAT_EQ(deck.currentAudioTime(), 0.0f);
    EXPECT_FLOAT_EQ(deck.currentAudioRate(), 1.0f);
    EXPECT_FLOAT_EQ(deck.currentSlipModeTime(), 0.0f);
    EXPECT_FALSE(deck.isSlipping());
    {
        auto audio = platform::make<FakeAudioTime>();
        audio->rate = 0.5f;
        deck.setAudioTimeDelegate(audio.get());
        EXPECT_FLOAT_EQ(deck.currentAudioRate(), 0.5f);
    }
    EXPECT_FLOAT_EQ(deck.currentAudioRate(), 1.0f);   // the delegate is gone
}

// Effects table, tempo and key -----------------------------------------------------------------------

struct ResetCase {
    const char* label;
    bool autoReset;
    bool blocked;
    bool gainReset;
    bool bassReset;
    bool panReset;
    bool pitchReset;
    bool slotsOff;
};

class TurntableResetTest : public TurntableTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(TurntableResetTest, LoadResetsWhatTheSettingsSay)
{
    const ResetCase& c = GetParam();
    // Both switches have to be set before the load, which is the moment the deck consults them.
    settings.set("DJAutoReset", Value(c.autoReset));
    model->flags["DJModelBlockReset"] = c.blocked;
    // Moves the entries and switches a slot on, so that there is something for the load to reset.
    for (const char* key : {"gain", "lowEQ", "pan", "pitch", "filter"}) entry(key).setCurrentValue(0.3f);
    deck.fx2()->setEnabled(true);
    load(100.0f);
    EXPECT_EQ(entry("gain").isReset(), c.gainReset);
    EXPECT_EQ(entry("lowEQ").isReset(), c.bassReset);
    EXPECT_EQ(entry("pan").isReset(), c.panReset);
    EXPECT_EQ(entry("filter").isReset(), c.panReset);
    EXPECT_EQ(entry("pitch").isReset(), c.pitchReset);
    EXPECT_EQ(!deck.fx2()->enabled(), c.slotsOff);
}

// Automatic reset governs gain and bass: with it off, both keep their values while pan, filter,
// pitch and the slot are reset. Blocking protects bass, pan, filter and the slot even with
// automatic reset on, but gain and pitch are reset regardless.
INSTANTIATE_TEST_SUITE_P(Table, TurntableResetTest,
                         ::testing::Values(ResetCase{"autoReset", true, false, true, true, true, true, true},
                                           ResetCase{"autoResetOff", false, false, false, false, true, true, true},
                                           ResetCase{"blocked", true, true, true, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableTest, SyncWidensTheRangeAndTheDefaultTempoRestoresIt)
{
    // 1.5 lies outside 0.9 to 1.1, so the range grows to 1 - 0.75 and 1 + 0.75 instead of the
    // speed being cut to 1.1.
    deck.setMasterSpeedAdjustingBoundsIfNeeded(1.5f);
    EXPECT_FLOAT_EQ(entry("tempo").minValue(), 0.25f);
    EXPECT_FLOAT_EQ(entry("tempo").maxValue(), 1.75f);
    EXPECT_FLOAT_EQ(deck.masterSpeed(), 1.5f);
    // Coming back to exactly 1.0 is the signal to drop the widened range and return to the one in
    // the settings.
    entry("tempo").setCurrentValue(1.0f);
    EXPECT_FLOAT_EQ(entry("tempo").minValue(), 0.9f);
    EXPECT_FLOAT_EQ(entry("tempo").maxValue(), 1.1f);
}

TEST_F(TurntableTest, RelativeSpeedMovesFromItsBase)
{
    entry("tempo").setCurrentValue(1.02f);
    deck.setRelativeSpeed(0.03f);
    // Both offsets count from the tempo at the first call, 1.02: the second gives 1.02 + 0.05 =
    // 1.07 and not 1.05 + 0.05.
    deck.setRelativeSpeed(0.05f);
    EXPECT_FLOAT_EQ(deck.masterSpeed(), 1.07f);
    // Makes the present 1.07 the new base, so the next offset gives 1.07 - 0.01 = 1.06.
    deck.resetRelativeBaseSpeed();
    deck.setRelativeSpeed(-0.01f);
    EXPECT_FLOAT_EQ(deck.masterSpeed(), 1.06f);
}

TEST_F(TurntableTest, TemporaryMasterSpeedNudgesOnlyThePlaybackSpeed)
{
    load(100.0f);
    deck.setIsPlaying(true);
    // The mode is entered first; the nudge then acts on the running speed and leaves the tempo
    // entry at 1.0, which is why leaving the mode can restore it.
    deck.setTemporaryMasterSpeedMode(true);
    deck.setTemporaryMasterSpeed(1.03f);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 1.03f);
    EXPECT_FLOAT_EQ(deck.masterSpeed(), 1.0f);
    deck.setTemporaryMasterSpeedMode(false);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 1.0f);
}

TEST_F(TurntableTest, TempoChangeFollowsIntoThePlaybackSpeed)
{
    load(100.0f);
    deck.setIsPlaying(true);
    int bpmNotices = 0;
    const platform::Observation observation = deck.observe(
        Turntable::kDisplayBPM.name(), platform::Observe::newValue, [&](const platform::Change&) { ++bpmNotices; });
    // One tempo change has to reach two places: the running speed, and the shown BPM, which
    // depends on the tempo and is announced once.
    entry("tempo").setCurrentValue(1.08f);
    EXPECT_FLOAT_EQ(deck.temporarySpeed(), 1.08f);
    EXPECT_EQ(bpmNotices, 1);
}

struct KeyShiftCase {
    std::int32_t keyIndex;
    float shift;
    std::int32_t expected;
};

class TurntableKeyTest : public TurntableTest, public ::testing::WithParamInterface<KeyShiftCase> {};

TEST_P(TurntableKeyTest, ShownKeyMovesWithTheShiftAndKeepsItsMode)
{
    const KeyShiftCase& c = GetParam();
    deck.song()->setManualKeyIndex(c.keyIndex);
    entry("pitch").setCurrentValue(c.shift);
    EXPECT_EQ(deck.displayKeyIndex(), c.expected);
}

// There are 24 indices and a semitone moves by 2, which keeps odd and even apart. The shift is cut
// towards zero: -3.7 counts as -3, so 5 - 6 = -1 wraps to 23, and 1.9 counts as 1, so 22 + 2 = 24
// wraps to 0. A full octave returns to the same key, and -1, no key, is never shifted.
INSTANTIATE_TEST_SUITE_P(Table, TurntableKeyTest,
                         ::testing::Values(KeyShiftCase{5, -3.7f, 23}, KeyShiftCase{5, 0.0f, 5},
                                           KeyShiftCase{0, 12.0f, 0}, KeyShiftCase{22, 1.9f, 0},
                                           KeyShiftCase{-1, 3.0f, -1}));

TEST_F(TurntableTest, KeyLockAndKeyShiftStayEqual)
{
    // Switching on travels both ways, from key lock to the shift here and from the shift to key
    // lock at the end. Switching the shift off does not reach key lock.
    deck.setPreservesPitch(true);
    EXPECT_TRUE(entry("pitch").isEnabled());
    entry("pitch").setIsEnabled(false);
    EXPECT_TRUE(deck.preservesPitch());   // disabling the shift keeps key lock on
    deck.setPreservesPitch(false);
    EXPECT_FALSE(entry("pitch").isEnabled());
    entry("pitch").setIsEnabled(true);
    EXPECT_TRUE(deck.preservesPitch());
}

TEST_F(TurntableTest, MatchingKeysNeedsBothSongsLoadedWithAKey)
{
    driver.runUntilIdle();   // the decks observe each other from the next turn
    load(*model->deck1, 100.0f)->setManualKeyIndex(4);
    // This deck has a loaded song with a key, but the other one has neither yet.
    EXPECT_FALSE(deck.canMatchKey());
    const platform::Ref<Song> other = load(*model->deck2, 100.0f);
    int notices = 0;
    // Registered after the second load, so what it counts comes from the other song's key alone.
    const platform::Observation observation = deck.observe(
        Turntable::kCanMatchKey.name(), platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    other->setManualKeyIndex(9);
    EXPECT_TRUE(deck.canMatchKey());
    EXPECT_GE(notices, 1);
}

struct BpmSyncCase {
    float bpm1;
    float bpm2;
    bool synced;
};

class TurntableBpmSyncTest : public TurntableTest, public ::testing::WithParamInterface<BpmSyncCase> {};

TEST_P(TurntableBpmSyncTest, HalfAndDoubleTempoCountAsSynced)
{
    const BpmSyncCase& c = GetParam();
    // Lets the decks start observing each other; before that turn a change on one would not reach
    // the other.
    driver.runUntilIdle();
    // The other deck's BPM goes in first, so the change on this deck comes last and the comparison
    // uses both final values.
    model->deck2->song()->setManualBpm(c.bpm2);
    deck.song()->setManualBpm(c.bpm1);
    EXPECT_EQ(deck.isBPMSynced(), c.synced);   // as this deck compares its BPM with the other's
}

// The other BPM may be doubled or halved first: 2 * 64.05 = 128.1 is 0.1 away and 200.05 / 2 =
// 100.025 is 0.025 away, both in sync. 127.85 is 0.15 away and is not. Two zeros mean no BPM is
// known, so equality does not count.
INSTANTIATE_TEST_SUITE_P(Table, TurntableBpmSyncTest,
                         ::testing::Values(BpmSyncCase{128.0f, 64.05f, true}, BpmSyncCase{128.0f, 127.85f, false},
                                           BpmSyncCase{0.0f, 0.0f, false}, BpmSyncCase{100.0f, 200.05f, true},
                                           BpmSyncCase{120.0f, 120.0f, true}));

struct FilterCase {
    float filter;
    bool lowPass;
    bool highPass;
    float lowValue;
    float highValue;
};

class TurntableFilterTest : public TurntableTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TurntableFilterTest, FilterKeysFollowTheOneKnobFilter)
{
    const FilterCase& c = GetParam();
    entry("filter").setCurrentValue(c.filter);
    EXPECT_EQ(deck.lowPassEnabled(), c.lowPass);
    EXPECT_EQ(deck.highPassEnabled(), c.highPass);
    EXPECT_FLOAT_EQ(deck.lowPassFilterCurrentValue(), c.lowValue);
    EXPECT_FLOAT_EQ(deck.highPassFilterCurrentValue(), c.highValue);
}

// The middle, 0.5, is neutral. Below it the low-pass value is (0.5 - filter) * 2, so 0.25 gives
// 0.5 and 0 gives 1. Above it the high-pass value is (filter - 0.5) * 2, so 0.75 gives 0.5. The
// side not in use reads 0.
INSTANTIATE_TEST_SUITE_P(Table, TurntableFilterTest,
                         ::testing::Values(FilterCase{0.25f, true, false, 0.5f, 0.0f},
                                           FilterCase{0.75f, false, true, 0.0f, 0.5f},
                                           FilterCase{0.5f, false, false, 0.0f, 0.0f},
                                           FilterCase{0.0f, true, false, 1.0f, 0.0f}));

TEST_F(TurntableTest, FilterValuesWriteTheFilter)
{
    // The reverse of reading: low-pass 0.5 becomes 0.5 - 0.5 / 2 = 0.25, and high-pass 1.0 becomes
    // 0.5 + 1.0 / 2 = 1.0. The later write wins, since both share the one knob.
    deck.setLowPassFilterCurrentValue(0.5f);
    EXPECT_FLOAT_EQ(entry("filter").currentValue(), 0.25f);
    deck.setHighPassFilterCurrentValue(1.0f);
    EXPECT_FLOAT_EQ(entry("filter").currentValue(), 1.0f);
    deck.setLowPassEnabled(true);   // stored, but the filter decides
    EXPECT_FALSE(deck.lowPassEnabled());
}

TEST_F(TurntableTest, SlotsAreNumberedOneToFour)
{
    // Numbers outside 1 to 4 give a null reference, so a caller has to test the result before
    // using it.
    EXPECT_FALSE(deck.fxNumber(0));
    EXPECT_FALSE(deck.fxNumber(5));
    EXPECT_FALSE(deck.fxNumber(-1));
    EXPECT_EQ(deck.fxNumber(4), deck.optionalFx());
    EXPECT_FALSE(deck.fxActive());
    deck.fx3()->setEnabled(true);
    EXPECT_TRUE(deck.fxActive());
    deck.fx3()->setEnabled(false);
    EXPECT_FALSE(deck.fxActive());
}

TEST_F(TurntableTest, LockingAllSlidersLocksEveryEntry)
{
    deck.setAllSliderValuesLocked(true);
    EXPECT_TRUE(entry("gain").isLocked());
    EXPECT_TRUE(entry("tempo").isLocked());
}

TEST_F(TurntableTest, ResetAllTurnsTheDeckFeaturesOff)
{
    const platform::Ref<Song> song = load(100.0f);
    // The loop needs a region long enough to be accepted; otherwise looping would be off before
    // resetAll had anything to do.
    song->setLoopStart(1.0f);
    song->setLoopEnd(3.0f);
    deck.setLooping(true);
    deck.setReverse(true);
    deck.setPreservesPitch(true);
    entry("gain").setCurrentValue(5.0f);
    deck.resetAll();
    EXPECT_FALSE(deck.looping());
    EXPECT_FALSE(deck.reverse());
    EXPECT_FALSE(deck.preservesPitch());
    EXPECT_TRUE(entry("gain").isReset());
}

// Loops, beat lengths, slicer, slip and flags ----------------------------------------------------------

struct LoopSwitchCase {
    float loopEnd;
    bool accepted;
};

class TurntableLoopSwitchTest : public TurntableTest, public ::testing::WithParamInterface<LoopSwitchCase> {};

TEST_P(TurntableLoopSwitchTest, TinyLoopRegionsAreRefused)
{
    const platform::Ref<Song> song = load(100.0f);
    song->setLoopStart(10.0f);
    song->setLoopEnd(GetParam().loopEnd);
    deck.setLooping(true);
    // Deck and song hold a looping flag each, and a refusal has to leave both of them off.
    EXPECT_EQ(deck.looping(), GetParam().accepted);
    EXPECT_EQ(song->looping(), GetParam().accepted);
}

// The regions are 0.5 ms and 2 ms long, so the limit lies between them.
INSTANTIATE_TEST_SUITE_P(Table, TurntableLoopSwitchTest,
                         ::testing::Values(LoopSwitchCase{10.0005f, false}, LoopSwitchCase{10.002f, true}));

struct AutoLoopCase {
    float length;
    std::vector<std::string> activeFlags;
};

class TurntableAutoLoopTest : public TurntableTest, public ::testing::WithParamInterface<AutoLoopCase> {};

TEST_P(TurntableAutoLoopTest, OnlyTheFlagOfTheRunningLengthIsOn)
{
    const platform::Ref<Song> song = load(100.0f);
    deck.setAutoLoopBeatInterval(4.0f);
    song->setLoopStart(10.0f);
    song->setLoopEnd(12.0f);
    deck.setLooping(true);
    // Changed while the loop is running: the old flag has to go off as the new one comes on. The
    // region stays 10 to 12, so the flags follow the chosen length and not the size of the region.
    deck.setAutoLoopBeatInterval(GetParam().length);
    for (const char* key : {"autoLoop00625BeatIntervalActive", "autoLoop0125BeatIntervalActive",
                            "autoLoop025BeatIntervalActive", "autoLoop05BeatIntervalActive",
                            "autoLoop1BeatIntervalActive", "autoLoop2BeatIntervalActive",
                            "autoLoop4BeatIntervalActive", "autoLoop8BeatIntervalActive",
                            "autoLoop16BeatIntervalActive", "autoLoop32BeatIntervalActive"}) {
        const auto& on = GetParam().activeFlags;
        const bool expected = std::find(on.begin(), on.end(), key) != on.end();
        EXPECT_EQ(deck.valueForKey(key).toBool(), expected) << key;
    }
}

// A length of 3 beats is valid but has no flag of its own, so with it the whole list reads false.
INSTANTIATE_TEST_SUITE_P(Table, TurntableAutoLoopTest,
                         ::testing::Values(AutoLoopCase{4.0f, {"autoLoop4BeatIntervalActive"}},
                                           AutoLoopCase{2.0f, {"autoLoop2BeatIntervalActive"}},
                                           AutoLoopCase{0.0625f, {"autoLoop00625BeatIntervalActive"}},
                                           AutoLoopCase{3.0f, {}}));

TEST_F(TurntableTest, AutoLoopFlagTellsItsObserversWhenTheLoopStarts)
{
    const platform::Ref<Song> song = load(100.0f);
    // Chosen before the loop starts, so the observed key first turns true through looping and not
    // through the length.
    deck.setAutoLoopBeatInterval(2.0f);
    song->setLoopStart(10.0f);
    song->setLoopEnd(12.0f);
    std::vector<bool> seen;
    const platform::Observation observation =
        deck.observe("autoLoop2BeatIntervalActive", platform::Observe::newValue,
                     [&](const platform::Change& change) { seen.push_back(change.newValue.toBool()); });
    deck.setLooping(true);
    deck.setLooping(false);
    // The flag is derived from looping, yet its observers hear of each switch exactly once.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

struct LengthCase {
    const char* label;
    const char* key;
    float before;
    float requested;
    float after;
};

class TurntableLengthTest : public TurntableTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(TurntableLengthTest, LengthsOutsideTheirBoundsAreIgnored)
{
    const LengthCase& c = GetParam();
    // This value lies within the bounds and is accepted. The second write then shows that a value
    // outside is ignored and not clamped: asking for 40 beats leaves 4, not 32.
    deck.setValueForKey(Value(c.before), c.key);
    deck.setValueForKey(Value(c.requested), c.key);
    EXPECT_FLOAT_EQ(deck.valueForKey(c.key).toFloat(), c.after);
}

// The limits themselves are allowed, as the skip rows with 0.125 and 32 show. The keys have bounds
// of their own: 64 beats is fine for an automatic loop, while 40 is too long for a skip and 8 too
// long for an echo.
INSTANTIATE_TEST_SUITE_P(
    Table, TurntableLengthTest,
    ::testing::Values(LengthCase{"autoLoopTooShort", "autoLoopBeatInterval", 4.0f, 0.03f, 4.0f},
                      LengthCase{"autoLoopLong", "autoLoopBeatInterval", 4.0f, 64.0f, 64.0f},
                      LengthCase{"skipTooShort", "skippingBeatInterval", 4.0f, 0.1f, 4.0f},
                      LengthCase{"skipTooLong", "skippingBeatInterval", 4.0f, 40.0f, 4.0f},
                      LengthCase{"skipShortest", "skippingBeatInterval", 4.0f, 0.125f, 0.125f},
                      LengthCase{"skipLongest", "skippingBeatInterval", 4.0f, 32.0f, 32.0f},
                      LengthCase{"echoTooLong", "echoBeatInterval", 0.5f, 8.0f, 0.5f},
                      LengthCase{"echoShortest", "echoBeatInterval", 0.5f, 0.015625f, 0.015625f}),
    [](const auto& info) { return std::string(info.param.label); });

struct EchoCase {
    float tempo;
    float beats;
    float delay;
};

class TurntableEchoTest : public TurntableTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(TurntableEchoTest, EchoLengthSetsTheDelayTime)
{
    const EchoCase& c = GetParam();
    deck.song()->setManualBpm(120.0f);
    // The slider's range ends at 1.1 in this fixture, so it is opened before 1.25 is set.
    entry("tempo").setMaxValue(1.5f);
    entry("tempo").setCurrentValue(c.tempo);
    deck.setEchoBeatInterval(c.beats);
    EXPECT_FLOAT_EQ(entry("delay").currentValue(), c.delay);
}

// The delay is beats * 60 / (BPM * tempo): half a beat at 120 lasts 0.25 s, and at 120 * 1.25 =
// 150 it lasts 0.2 s. Eight beats are refused, so the delay entry keeps its 0.13.
INSTANTIATE_TEST_SUITE_P(Table, TurntableEchoTest,
                         ::testing::Values(EchoCase{1.0f, 0.5f, 0.25f}, EchoCase{1.25f, 0.5f, 0.2f},
                                           EchoCase{1.0f, 8.0f, 0.13f}, EchoCase{1.0f, 4.0f, 2.0f}));

TEST_F(TurntableTest, SliceFlagsFollowTheActiveSlice)
{
    deck.setSlicer4ActiveSlice(3);
    EXPECT_TRUE(deck.valueForKey("slicer4Slice3Active").toBool());
    EXPECT_FALSE(deck.valueForKey("slicer4Slice1Active").toBool());
    // Slices count from 1, so 0 means that none is active and the four flags have to be off.
    deck.setSlicer4ActiveSlice(0);
    for (const char* key : {"slicer4Slice1Active", "slicer4Slice2Active", "slicer4Slice3Active", "slicer4Slice4Active"})
        EXPECT_FALSE(deck.valueForKey(key).toBool()) << key;
    deck.setSlicer8ActiveSlice(8);
    EXPECT_TRUE(deck.valueForKey("slicer8Slice8Active").toBool());
}

TEST_F(TurntableTest, WaveformSlipCountsAsSlip)
{
    // Deck slip is ruled out first, so the combined answers below can be true just because of the
    // waveform.
    deck.setDeckSlip(false);
    // Set in the view's state, not on the deck, which has to pass the value on.
    deck.view()->state()->setWaveSlip(true);
    EXPECT_TRUE(deck.waveSlip());
    EXPECT_TRUE(deck.anySlip());
    EXPECT_TRUE(deck.slipModeOrAnySlip());
    load(10.0f);
    EXPECT_FALSE(deck.waveSlip());   // a load switches it off, in the view state too
    EXPECT_FALSE(deck.view()->state()->waveSlip());
}

TEST_F(TurntableTest, TraditionalCueNeedsALoadedSong)
{
    // Refused without an error while no song is loaded: the flag simply stays off.
    deck.setIsTraditionalCueSettable(true);
    EXPECT_FALSE(deck.isTraditionalCueSettable());
    EXPECT_FALSE(deck.isTraditionalCueOn());
    load(10.0f);
    deck.setIsTraditionalCueSettable(true);
    EXPECT_TRUE(deck.isTraditionalCueSettable());
    // Starting playback withdraws the permission, as the cue point is set on a standing deck.
    deck.setIsPlaying(true);
    EXPECT_FALSE(deck.isTraditionalCueSettable());
}

TEST_F(TurntableTest, DetailWaveformIsHiddenInNonTransparentLooping)
{
    const platform::Ref<Song> song = load(10.0f);
    deck.setIsHandOnTurntable(true);
    EXPECT_TRUE(deck.shouldShowDetailWaveForm());
    // Outranks the hand on the platter, which is still there and had made the waveform visible.
    song->setNonTransparentLoopingMode(true);
    EXPECT_FALSE(deck.shouldShowDetailWaveForm());
    song->setNonTransparentLoopingMode(false);
    deck.setIsHandOnTurntable(false);
    EXPECT_FALSE(deck.shouldShowDetailWaveForm());
    int notices = 0;
    const platform::Observation observation = deck.observe(
        Turntable::kShouldShowDetailWaveForm.name(), platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    // Changed on the recorder, not on the deck. The derived key must still notify, and once,
    // because the answer flips from false to true.
    deck.recorder()->setIsRecording(true);   // recording from the deck shows it too
    EXPECT_TRUE(deck.shouldShowDetailWaveForm());
    EXPECT_EQ(notices, 1);
}

TEST_F(TurntableTest, AutoRepeatFollowsTheSetting)
{
    // Changed after the deck was made, so the deck has to follow the setting and not a value read
    // at creation.
    settings.set("DJAutoRepeatSong", Value(true));
    EXPECT_TRUE(deck.autoRepeat());
    settings.set("DJAutoRepeatSong", Value(false));
    EXPECT_FALSE(deck.autoRepeat());
}

TEST_F(TurntableTest, VideoStateIsMadeOnFirstRequestAndKept)
{
    const platform::Ref<TurntableVideo> video = deck.video();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->turntable().get(), &deck);
    EXPECT_EQ(deck.valueForKey(Turntable::kVideo).asObject(), video.get());
    // The path goes through the deck's video key and must reach the object already handed out, not
    // make a second one.
    deck.setValueForKeyPath(Value("QBHalosGenerator"), platform::KeyPath("video.visualizerType"));
    EXPECT_EQ(deck.video(), video);
    EXPECT_EQ(video->visualizerType(), "QBHalosGenerator");
    load(30.0f);   // a new song keeps the deck's video state
    EXPECT_EQ(deck.video(), video);
}

TEST_F(TurntableTest, UnknownKeysAreLoggedAndIgnored)
{
    // An unknown key gives an empty value instead of throwing, so a mistyped binding does not stop
    // the program.
    EXPECT_TRUE(deck.valueForKey("noSuchDeckKey").isNone());
}

}  // namespace

namespace {

// The same path through the program's own model root, whose decks are made plainly and then
// given their owner.
TEST(TurntableInModelTest, SongPathObserverFollowsEveryNewSong)
{
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    const auto model = platform::make<DJModel>();
    model->init();
    // Lets the work queued by init finish before the deck is taken and observed.
    driver.runUntilIdle();
    const platform::Ref<Turntable> deck = model->turntable1();
    ASSERT_TRUE(deck);
    std::vector<bool> seen;
    const platform::Observation observation = model->observe(
        "turntable1.song.loadingSuccess", platform::Observe::newValue,
        [&](const platform::Change& change) { seen.push_back(change.newValue.toBool()); });
    for (int load = 0; load < 3; ++load) {
        deck->setSongTrack(platform::make<qbtest::DeckTestTrack>());
        // Throws away what replacing the song reported, so the list holds just the answer to the
        // success flag. Exactly one true after each of three loads shows that the path was
        // attached anew and no old watch was left over.
        seen.clear();
        deck->song()->setLoadingSuccess(true);
        EXPECT_EQ(seen, (std::vector<bool>{true})) << "load " << load;
    }
    EXPECT_TRUE(deck->songState().loadingSuccess);
    EXPECT_TRUE(deck->display());   // the deck finished its creation when it got its owner
}

TEST(TurntableInModelTest, DeckViewFollowsTheModelsViewMode)
{
    const auto model = platform::make<DJModel>();
    model->init();
    const platform::Ref<Turntable> deck = model->turntable1();
    ASSERT_TRUE(deck);
    // Two different modes are tried, so a deck that merely started with the right one would fail.
    // The deck's view is read straight after the change, without a run loop turn in between.
    model->view()->setMode(2);
    EXPECT_EQ(deck->view()->mode(), 2u);
    model->view()->setMode(1);
    EXPECT_EQ(deck->view()->mode(), 1u);
}

}  // namespace
