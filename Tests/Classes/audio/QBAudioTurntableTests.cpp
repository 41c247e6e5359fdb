/*
 * Tests the audio side of a deck: how its parts are linked, what a song load does to the deck,
 * what happens at the end of the file, and the sound of the whole chain. A test puts a track on
 * the deck, hands the song's URL to the audio side and runs the main loop until the deck stops
 * loading. Settings, automix state and objects stored on the track then decide whether the deck
 * plays, jumps or does neither. The chain tests go on to pull audio through the player's render
 * callback inside an audio thread scope.
 */
#include "Classes/audio/QBAudioTurntable.h"

#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJTResampler.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/QBFilter.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestSettings.h"
#include "Classes/decks/DeckTestTrack.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SignalProbe.h"

namespace {

using platform::Value;
using qbtest::MainLoopWaiter;
using qbtest::SettingsScope;

class QBAudioTurntableTest : public ::testing::Test {
protected:
    QBAudioTurntableTest()
    {
        // Has to be set before a song URL is handed over, since without it the player takes no
        // URL.
        model->audioSetup = true;
        // Runs in the constructor body, after the member initializers, so the model and the two
        // settings below are already in place.
        audio = QBAudioTurntable::makeForTurntable(model->deck1.get(), {}, platform::StreamFormat::render(2), 4096);
    }

    // Puts a track of a WAV file of `seconds` on the deck (its duration attribute `trackSeconds`)
    // and hands the song's URL to the audio side, as the model binding does.
    platform::Ref<qbtest::DeckTestTrack> putTrack(double seconds, float trackSeconds, int sampleRate = 8000)
    {
        const std::vector<float> tone = qbtest::SignalProbe::sine(440.0, std::size_t(seconds * sampleRate), 0.5f, sampleRate);
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setURL(platform::URL::fileURL(files.writeWav("deck.wav", {tone, tone}, sampleRate)));
        // With 0 the track gets no duration attribute, which leaves the length of the file as the
        // only source.
        if (trackSeconds > 0.0f) track->setAttribute(QBTrack::kDurationKey, Value(trackSeconds));
        deck().setSongTrack(track);
        return track;
    }
    // Hands the song's URL over and waits until the deck has finished loading.
    bool loadSong()
    {
        audio->setSongURL(deck().song()->URL());
        // Loading has to be under way as soon as the URL is set. Otherwise the wait below would
        // end at once on a deck that never began to load.
        EXPECT_TRUE(deck().loading());
        // True means only that loading has ended, whether it worked or failed. Tests that care
        // about the outcome check the song's loading flags.
        return MainLoopWaiter::runUntil([&] { return !deck().loading(); });
    }
    Turntable& deck() { return *model->deck1; }

    qbtest::AudioFixtureFiles files;
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<QBAudioTurntable> audio;
    // Both settings start switched off, so a load neither plays nor jumps unless a test turns the
    // behaviour on.
    SettingsScope settings{{{"DJAutoPlay", Value(false)}, {"DJAutoJumpToStart", Value(false)}}};
};

TEST_F(QBAudioTurntableTest, LinksTheChainAndAnswersItsPartsByKey)
{
    EXPECT_EQ(audio->varispeedControl().filePlayer(), &audio->player());
    EXPECT_EQ(audio->fxContainer().filter(), audio->filter());
    EXPECT_EQ(audio->fxContainer().inputProcessor(), &audio->varispeedControl());
    EXPECT_EQ(audio->valueForKey(QBAudioTurntable::kPlayer).asObject(), &audio->player());
    EXPECT_EQ(audio->valueForKey(QBAudioTurntable::kVarispeedControl).asObject(), &audio->varispeedControl());
    EXPECT_EQ(audio->valueForKey(QBAudioTurntable::kTurntable).asObject(), &deck());
    EXPECT_EQ(audio->valueForKey(QBAudioTurntable::kTurntableNumber).toInt(), 1);
    // These keys are accepted but answer an empty value.
    for (const char* key : {"varispeed", "pitch", "timePitch", "genericEffect", "delay", "reverb"})
        EXPECT_TRUE(audio->valueForKey(platform::Key(key)).isNone()) << key;
    // The bound keys reach the parts.
    audio->setValueForKey(Value(0.75f), QBAudioTurntable::kTemporarySpeed);
    EXPECT_FLOAT_EQ(audio->varispeedControl().speed(), 0.75f);
    audio->setValueForKeyPath(Value(true), "varispeedControl.enablePitch");
    EXPECT_TRUE(audio->varispeedControl().enablePitch());
}

TEST_F(QBAudioTurntableTest, TheResamplerStartsFromTheDecksOwnSpeed)
{
    // Compares with the deck's value instead of a fixed number, so the test holds for whatever
    // speed the deck starts with.
    EXPECT_FLOAT_EQ(audio->varispeedControl().speed(), deck().temporarySpeed());
}

TEST_F(QBAudioTurntableTest, NothingLoadsBeforeTheAudioSetUp)
{
    // Undoes what the fixture constructor switched on, before the URL is handed over.
    model->audioSetup = false;
    putTrack(1.0, 0.0f);
    audio->setSongURL(deck().song()->URL());
    EXPECT_FALSE(audio->player().URL().isValid());
}

TEST_F(QBAudioTurntableTest, AProtectedSongUnloadsThePlayer)
{
    auto track = putTrack(1.0, 0.0f);
    track->setAttribute("Protected", Value(true));
    audio->setSongURL(deck().song()->URL());
    // Checked without running the main loop: a protected song is turned away within setSongURL, so
    // there is no loading to wait for.
    EXPECT_FALSE(deck().loading());
    EXPECT_FALSE(audio->player().URL().isValid());
}

TEST_F(QBAudioTurntableTest, ALoadedSongTakesThePlayersDurationAndPlaysWhenAutoPlayIsOn)
{
    settings.set("DJAutoPlay", Value(true));
    putTrack(2.0, 0.0f);
    ASSERT_TRUE(loadSong());
    EXPECT_TRUE(deck().song()->loadingSuccess());
    // The track carries no duration, so the 2 seconds can only come from the file: 16000 frames at
    // 8000 Hz.
    EXPECT_NEAR(deck().song()->duration(), 2.0f, 1e-3f);
    EXPECT_TRUE(deck().isPlaying());
}

TEST_F(QBAudioTurntableTest, UnderAutomixALoadNeverPlaysAndJumpsOnlyWithTheSongStartSetting)
{
    // Auto-play is switched on so that a deck that stays stopped shows automix taking precedence
    // over the setting.
    settings.set("DJAutoPlay", Value(true));
    settings.set("DJAutomixUseSongStartEndPoints", Value(true));
    model->automixRunning = true;
    putTrack(2.0, 0.0f);
    deck().song()->setSongStart(0.5f);
    ASSERT_TRUE(loadSong());
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), deck().song()->songStart());
}

// One load: the real length of the file, the duration the track claims (0 for none) and the
// duration expected to win.
struct DurationCase {
    double fileSeconds;
    float trackSeconds;
    float validated;
};

class QBAudioTurntableDurationTest : public QBAudioTurntableTest,
                                     public ::testing::WithParamInterface<DurationCase> {};

// A file 70 s long against a track of 5 s is 65 s over, more than a minute, so the track's 5 s
// wins. Against 15 s the excess is 55 s and the file's 70 s stays. Without a track duration the
// file's 2 s is taken.
TEST_P(QBAudioTurntableDurationTest, ADecoderLengthAMinuteBeyondTheTracksOwnGivesWay)
{
    putTrack(GetParam().fileSeconds, GetParam().trackSeconds);
    ASSERT_TRUE(loadSong());
    EXPECT_NEAR(deck().song()->duration(), GetParam().validated, 1e-3f);
    // The player has to agree with the song, so the chosen duration is written back to it as well.
    EXPECT_NEAR(audio->player().durationInSeconds(), GetParam().validated, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, QBAudioTurntableDurationTest,
                         ::testing::Values(DurationCase{70.0, 5.0f, 5.0f}, DurationCase{70.0, 15.0f, 70.0f},
                                           DurationCase{2.0, 0.0f, 2.0f}));

TEST_F(QBAudioTurntableTest, AFailedLoadRecordsTheErrorAndEndsTheLoading)
{
    auto track = platform::make<qbtest::DeckTestTrack>();
    // Seven bytes that begin like a WAV file but stop before the RIFF header is complete, so the
    // file opens and decoding fails.
    track->setURL(platform::URL::fileURL(files.writeBytes("broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3})));
    deck().setSongTrack(track);
    // Passes although the load fails, because loadSong() reports only that loading has ended.
    ASSERT_TRUE(loadSong());
    EXPECT_TRUE(deck().song()->loadingError());
    EXPECT_FALSE(deck().song()->loadingSuccess());
    EXPECT_FALSE(deck().song()->loadingErrorReason().isNone());
}

TEST_F(QBAudioTurntableTest, ASavedDeckStateIsAppliedOnceInsteadOfJumpingAndPlaying)
{
    settings.set("DJAutoPlay", Value(true));
    auto track = putTrack(2.0, 0.0f);
    // The saved state travels as an object on the track. The load applies it, skips auto-play even
    // though the setting is on, and removes the object so that a later load of the same track
    // starts normally.
    track->setObjectForKey(Value(platform::ValueDictionary{{"autoRepeat", Value(true)}}), "_LoadingState_");
    ASSERT_TRUE(loadSong());
    EXPECT_TRUE(deck().autoRepeat());
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_TRUE(track->objectForKey("_LoadingState_").isNone());
}

TEST_F(QBAudioTurntableTest, ALoadCopyingTheOtherDeckIsAnnouncedInsteadOfPlaying)
{
    settings.set("DJAutoPlay", Value(true));
    auto track = putTrack(2.0, 0.0f);
    // Marks the load as a copy of the other deck. The load then posts a notification in place of
    // auto-play and clears the mark.
    track->setObjectForKey(Value(true), "_Replicate_");
    int copies = 0;
    // Registered before the load, because the notification is posted while the main loop runs
    // inside loadSong().
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZADevoridizCopyLoadingSuccess, &deck(), [&](const platform::Notification&) { ++copies; });
    ASSERT_TRUE(loadSong());
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_TRUE(track->objectForKey("_Replicate_").isNone());
}

TEST_F(QBAudioTurntableTest, TheFileEndStopsTheDeckUnlessAHandHoldsIt)
{
    putTrack(2.0, 0.0f);
    ASSERT_TRUE(loadSong());
    int finished = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZADevoridizPlaybackFinished, &deck(), [&](const platform::Notification&) { ++finished; });
    deck().setIsPlaying(true);
    deck().setReverse(true);
    // With a hand on the turntable the end of the file must leave the deck playing and post
    // nothing. The same call is repeated below with the hand lifted.
    deck().setIsHandOnTurntable(true);
    audio->handlePlayerDidFinishPlayback();
    EXPECT_TRUE(deck().isPlaying());
    EXPECT_EQ(finished, 0);
    deck().setIsHandOnTurntable(false);
    // Moved away from 0 so that the reset at the end of the file can be seen.
    deck().setStartPosition(1.0f);
    audio->handlePlayerDidFinishPlayback();
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FALSE(deck().reverse());
    EXPECT_FLOAT_EQ(deck().startPosition(), 0.0f);
    EXPECT_EQ(finished, 1);
}

}  // namespace

// The whole chain (container, resampler, player) pulled through the player's render
// callback, as the graph pulls it.
class QBAudioTurntableChainTest : public QBAudioTurntableTest, public ::testing::WithParamInterface<float> {
protected:
    // Pulls the given number of blocks one after another and joins their left channels into one
    // signal.
    std::vector<float> renderLeft(int cycles, std::uint32_t frames)
    {
        platform::AudioBufferStorage storage(2, frames);
        std::vector<float> left;
        const platform::RenderCallback callback = audio->player().renderCallback();
        for (int i = 0; i < cycles; ++i) {
            platform::AudioBuffers io = storage.sized(frames);
            std::uint32_t flags = 0;
            const platform::rt::AudioThreadScope audioThread;
            // The sample time runs on without gaps: with 512 frames, cycle 2 starts at 1024.
            callback.function(callback.context, flags, {double(i) * frames, 0}, 0, frames, io);
            left.insert(left.end(), io.channel(0), io.channel(0) + frames);
        }
        return left;
    }
};

TEST_P(QBAudioTurntableChainTest, ATonePlaysThroughTheChainAtTheDecksSpeed)
{
    const float speed = GetParam();
    // Three seconds at 44100 Hz are 132300 frames, so the render below stays well clear of the end
    // of the file.
    putTrack(3.0, 0.0f, 44100);
    ASSERT_TRUE(loadSong());
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] {
        audio->player().wakeupReadThreadAndBlock(true);
        // Rendering 40 * 512 = 20480 frames at speed 1.25 uses about 25600 file frames, so with
        // 65536 read in advance the result doesn't depend on how fast the read thread keeps up.
        return audio->player().audioBuffer().nextFileReadPosition(false) >= 65536;
    }));
    audio->setTemporarySpeed(speed);
    audio->player().setPlaying(true);
    const std::vector<float> left = renderLeft(40, 512);
    // Skips the first 16 blocks, so the start of playback stays out of the measurement. The window
    // ends at frame 17012, inside the 20480 rendered.
    const std::size_t from = 8192;
    const std::size_t count = 8820;   // whole periods of both tones
    // Resampling moves the pitch with the speed: at 1.25 the 440 Hz tone is expected at 550 Hz,
    // with its amplitude of 0.5 unchanged.
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(left, 440.0 * speed, from, count), 0.5, 0.01);
    if (speed != 1.0f) {
        // The original pitch has to be gone. Left out at speed 1, where both frequencies are the
        // same.
        EXPECT_LT(qbtest::SignalProbe::toneAmplitude(left, 440.0, from, count), 0.01);
    }
    // The position counts file time, not output time: at 1.25 the 20480 output frames stand for
    // 25600 file frames, about 0.58 s.
    EXPECT_NEAR(audio->player().currentTimeInSeconds(), 40 * 512 * speed / 44100.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Speeds, QBAudioTurntableChainTest, ::testing::Values(1.0f, 1.25f, 0.8f));
