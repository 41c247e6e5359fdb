// What the engine writes back into the model while a deck plays, rendered offline: the play
// position in whole-second steps, the meters when they move, the slicer positions from the beats.
#include "Classes/core/Mixer.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/DeckTestBeats.h"
#include "OfflineDeckChain.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::Value;
using qbtest::OfflineDeckChain;

constexpr float kAmplitude = 0.25f;
constexpr double kBpm = 120.0;

class EngineToModelRenderTest : public ::testing::Test {
protected:
    EngineToModelRenderTest()
    {
        const std::vector<float> tone = qbtest::SignalProbe::sine(441.0, 10 * 44100, kAmplitude);
        loaded = chain.load(1, OfflineDeckChain::fileTrack(chain.writeTrack("tone.wav", tone)),
                            qbtest::evenBeats(0.25, 60.0 / kBpm, 19), kBpm);
        chain.model->setValueForKeyPath(Value(0.0f), platform::KeyPath("mixer.masterCrossfade"));   // deck 1 heard
    }

    /// Counts the changes of `key` on `object` while it lives.
    struct ChangeCount {
        ChangeCount(platform::Object& object, const platform::Key& key)
            : observation(object.observe(platform::KeyPath(std::string(key.name())), platform::Observe::newValue,
                                         [this](const platform::Change&) { ++changes; }))
        {
        }
        int changes = 0;
        platform::Observation observation;
    };

    OfflineDeckChain chain;
    bool loaded = false;
};

TEST_F(EngineToModelRenderTest, ThePositionReachesTheSongInWholeSecondStepsFromTheTimeTimer)
{
    ASSERT_TRUE(loaded);
    Turntable& deck = chain.deck(1);
    Song& song = *deck.song();
    chain.startRender();
    deck.setIsPlaying(true);
    // The 0.1 s time timer runs at audio time: its first tick after the deck left 0 writes.
    chain.render(0.3);
    EXPECT_GT(song.currentTime(), 0.0f);
    EXPECT_LT(song.currentTime(), 0.2f + 1e-3f);
    // Then only the first tick of each new second.
    chain.render(1.95 - chain.renderedSeconds());
    const float written = song.currentTime();
    EXPECT_GE(written, 1.0f);
    EXPECT_LT(written, 1.1f + 1e-3f);
    chain.controller->updateCurrentTimeInModel();
    EXPECT_EQ(song.currentTime(), written);
    EXPECT_GT(deck.currentAudioTime(), 1.9f);
}

TEST_F(EngineToModelRenderTest, MetersAreWrittenWhenTheyMoveAndFallToSilence)
{
    ASSERT_TRUE(loaded);
    Turntable& deck = chain.deck(1);
    Mixer& mixer = *chain.model->mixer();
    chain.startRender();
    deck.setIsPlaying(true);
    chain.render(0.3);
    chain.controller->updateMeteringInModel();
    const float rms = kAmplitude / std::sqrt(2.0f);
    EXPECT_NEAR(deck.valueForKey(Turntable::kLeftMeter).toFloat(), rms, 0.03f);
    EXPECT_NEAR(deck.valueForKey(Turntable::kRightMeter).toFloat(), rms, 0.03f);
    EXPECT_GT(mixer.valueForKey(Mixer::kMasterLeftMeter).toFloat(), 0.5f * rms);
    EXPECT_EQ(chain.deck(2).valueForKey(Turntable::kLeftMeter).toFloat(), 0.0f);   // nothing on deck 2

    // A steady tone moves no meter by more than the step: nothing more is written.
    ChangeCount changes(deck, Turntable::kLeftMeter);
    for (int i = 0; i < 5; ++i) {
        chain.render(0.05);
        chain.controller->updateMeteringInModel();
    }
    EXPECT_EQ(changes.changes, 0);

    deck.setIsPlaying(false);
    chain.render(0.5);
    chain.controller->updateMeteringInModel();
    EXPECT_EQ(changes.changes, 1);
    EXPECT_LT(deck.valueForKey(Turntable::kLeftMeter).toFloat(), 1e-3f);
    EXPECT_LT(mixer.valueForKey(Mixer::kMasterLeftMeter).toFloat(), 1e-3f);
}

TEST_F(EngineToModelRenderTest, TheSlicersFollowTheBeatAtOrBeforeThePosition)
{
    ASSERT_TRUE(loaded);
    Turntable& deck = chain.deck(1);
    chain.startRender();
    deck.setIsPlaying(true);
    // Beats every 0.5 s from 0.25, the first a downbeat: at 0.3 s the first slice of both;
    // at 1.8 s the fourth beat, the last of a four-slice bar and the fourth of eight; at 2.3 s
    // the fifth beat, the first of the next bar of four and the fifth of eight.
    struct Step {
        double until;
        std::int32_t slice4;
        std::int32_t slice8;
    };
    for (const Step step : {Step{0.3, 1, 1}, Step{1.8, 4, 4}, Step{2.3, 1, 5}}) {
        chain.render(step.until - chain.renderedSeconds());
        chain.controller->updateSliceInModel();
        SCOPED_TRACE(::testing::Message() << "at " << deck.currentAudioTime() << " s");
        EXPECT_EQ(deck.slicer4ActiveSlice(), step.slice4);
        EXPECT_EQ(deck.slicer8ActiveSlice(), step.slice8);
    }
}

}  // namespace
