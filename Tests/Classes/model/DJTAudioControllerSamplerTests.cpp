/*
 * Plays sampler pads through the audio engine and checks where they are heard, when the two banks
 * join and leave the graph, and how pad files load. Pads are set through the model and numbered
 * from 1, while the container numbers its players from 0 across both banks. The panel's
 * notifications connect and disconnect the banks, and setting a pad's file connects them as well.
 * Loading ends later on its own, so the tests wait for it in the main loop.
 */
#include "Classes/audio/QBAudioSamplerContainer.h"
#include "Classes/audio/QBCAAudioSampler.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"

#include "Classes/model/RecordingEngineFixture.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using qbtest::MainLoopWaiter;
using qbtest::SignalProbe;

constexpr std::uint64_t kRenderFrames = 8192;
// This is 0.1 s at 44.1 kHz, enough for whole periods of any tone at a multiple of 10 Hz.
constexpr std::size_t kMeasuredFrames = 4410;   // whole periods of both tones
constexpr float kPadAmplitude = 0.3f;

class SamplerAudioTest : public qbtest::RecordingEngineFixture {
protected:
    /// A tone file in Documents.
    std::string toneSample(const std::string& name, double frequency) const
    {
        const std::string documents = platform::ApplicationContainer::documentsFolder();
        platform::FileManager::createFolder(documents);
        const std::vector<float> tone = SignalProbe::sine(frequency, 6 * 44100, kPadAmplitude);
        const std::string made = files.writeWav(name, {tone, tone});
        const std::string path = documents + "/" + name;
        // The file is written in the fixture's own folder first and then moved, so it appears in
        // Documents complete.
        EXPECT_TRUE(platform::FileManager::move(made, path));
        return path;
    }
    SamplePlayer& pad(std::int32_t number) const { return *model->sampler()->playerNumber(number); }
    /// Gives the pad the file through the model and waits until its player holds frames.
    bool loadPad(std::int32_t number, const std::string& path)
    {
        pad(number).setFileURL(platform::URL::fileURL(path));
        // Pad 1 is bus 0, so pad 7 is bus 6.
        QBAudioFilePlayer* player = controller->samplerContainer()->playerAtBus(std::uint64_t(number - 1));
        return player && MainLoopWaiter::runUntil([&] { return pad(number).loadingSuccess(); }) &&
               MainLoopWaiter::runUntil([&] {
                   // Asks for 12288 frames: the 8192 of one render and 4096 in reserve, so the
                   // render does not run out of samples.
                   if (player->audioBuffer().nextFileReadPosition(false) >= std::int64_t(kRenderFrames) + 4096) return true;
                   // Wakes the reading thread on each look that finds too little, so that the
                   // buffer goes on filling.
                   player->wakeupReadThreadAndBlock(true);
                   return false;
               });
    }
    static double level(const std::vector<float>& channel, double frequency)
    {
        // Uses the last 4410 frames; in a render of 8192 these begin at frame 3782, after the
        // start of playback.
        return SignalProbe::toneAmplitude(channel, frequency, channel.size() - kMeasuredFrames, kMeasuredFrames);
    }
    QBAbstractAudioSampler& sampler(std::uint64_t number) const { return *controller->samplerContainer()->samplerNumber(number); }
    static void post(std::string_view name) { platform::NotificationCenter::defaultCenter().post(std::string(name), nullptr); }
};

TEST_F(SamplerAudioTest, PadsOfBothBanksPlayIntoTheMatrixThroughTheirSamplerMixers)
{
    ASSERT_TRUE(loadPad(1, toneSample("low.wav", kTone1)));
    ASSERT_TRUE(loadPad(7, toneSample("high.wav", kTone2)));   // the second bank's first pad on a tablet
    pad(1).setPlaying(true);
    pad(7).setPlaying(true);
    const auto both = renderToFile(kRenderFrames);
    ASSERT_EQ(both.size(), 4u);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(level(both[ch], kTone1), kPadAmplitude, kPadAmplitude * 0.05) << "channel " << ch;
        EXPECT_NEAR(level(both[ch], kTone2), kPadAmplitude, kPadAmplitude * 0.05) << "channel " << ch;
    }
    EXPECT_LT(level(both[2], kTone1), 1e-4);   // no sampler in the cue
    // Matrix input 3 carries the second bank: without it, pad 7 falls silent.
    auto& second = dynamic_cast<QBCAAudioSampler&>(sampler(2));
    EXPECT_EQ(second.destinationBus(), 3u);
    EXPECT_EQ(dynamic_cast<QBCAAudioSampler&>(sampler(1)).destinationBus(), 2u);
    // Takes the second bank out of the graph while pad 7 is still set to play, which shows that
    // its sound came through this bank alone.
    second.removeSampler();
    const auto first = renderToFile(kRenderFrames);
    EXPECT_NEAR(level(first[0], kTone1), kPadAmplitude, kPadAmplitude * 0.05);
    EXPECT_LT(level(first[0], kTone2), 1e-4);
}

TEST_F(SamplerAudioTest, ThePanelConnectsOnceAndLeavesWhenNoPadPlays)
{
    EXPECT_FALSE(controller->samplerContainer()->samplerConnected());
    post(QBSamplerWillAppear);
    // The repeated notification must change nothing: connections are not counted, and a single
    // disappearance undoes both.
    post(QBSamplerWillAppear);
    EXPECT_TRUE(sampler(1).samplerConnected());
    EXPECT_TRUE(sampler(2).samplerConnected());
    post(QBSamplerWillDisappear);
    EXPECT_FALSE(sampler(1).samplerConnected());
    EXPECT_FALSE(sampler(2).samplerConnected());
}

TEST_F(SamplerAudioTest, ClosingThePanelWhilePadTwoPlaysKeepsEachBankUntilOneOfItsOwnPadsEnds)
{
    ASSERT_TRUE(loadPad(2, toneSample("pad2.wav", kTone1)));
    post(QBSamplerWillAppear);
    pad(2).setPlaying(true);
    post(QBSamplerWillDisappear);
    EXPECT_TRUE(sampler(1).samplerConnected());
    EXPECT_TRUE(pad(2).playing());
    // Pad 2 ends: its bank leaves, the other waits for one of its own pads to end.
    QBAudioFilePlayer* player = controller->samplerContainer()->playerAtBus(1);
    // Posts the end of playback by hand with the pad's player as sender, so the test need not wait
    // for the six-second tone to finish.
    platform::NotificationCenter::defaultCenter().post(DJPlayerDidFinishPlayback, player);
    EXPECT_FALSE(pad(2).playing());
    EXPECT_EQ(pad(2).startPosition(), 0.0f);
    EXPECT_FALSE(sampler(1).samplerConnected());
    // The second bank stays although none of its pads has played: only the end of one of its own
    // pads lets it go.
    EXPECT_TRUE(sampler(2).samplerConnected());
}

TEST_F(SamplerAudioTest, AForwardedPadValueConnectsTheSampler)
{
    // A controller's pad press with the panel closed.
    const std::string path = toneSample("press.wav", kTone1);
    pad(3).setFileURL(platform::URL::fileURL(path));
    EXPECT_TRUE(controller->samplerContainer()->samplerConnected());
    EXPECT_TRUE(MainLoopWaiter::runUntil([&] { return pad(3).loadingSuccess(); }));
    EXPECT_GT(pad(3).duration(), 5.9f);
    pad(3).setPlaying(true);
    EXPECT_TRUE(controller->samplerContainer()->playerAtBus(2)->playing());
}

TEST_F(SamplerAudioTest, StoredPadFilesLoadAtTheFirstConnectionOnly)
{
    const std::string path = toneSample("stored.wav", kTone1);
    // Stored before the first connection, which is when the stored names are read.
    settings.set("DJSampleNameForPlayer4", Value(path));
    int changes = 0;
    const auto watching = pad(4).observe(platform::KeyPath("fileURL"), platform::Observe::none,
                                         [&](const platform::Change&) { ++changes; });
    post(QBSamplerWillAppear);
    EXPECT_EQ(pad(4).fileURL().path(), path);
    EXPECT_EQ(changes, 1);
    post(QBSamplerWillDisappear);
    post(QBSamplerWillAppear);
    // Connecting again must not set the file a second time, as that would load it anew and could
    // replace what the user has since chosen.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(MainLoopWaiter::runUntil([&] { return pad(4).loadingSuccess(); }));
}

TEST_F(SamplerAudioTest, AnEmptiedPadReportsThatNothingLoaded)
{
    ASSERT_TRUE(loadPad(5, toneSample("gone.wav", kTone1)));
    pad(5).setFileURL({});
    // An empty URL has to end as a failed load, not leave the status of the file that was there
    // before.
    EXPECT_TRUE(MainLoopWaiter::runUntil([&] { return pad(5).loadingStatus() == SamplePlayer::failed; }));
}

TEST_F(SamplerAudioTest, AfterARebuildAConnectedSamplerPlaysIntoTheNewUnits)
{
    ASSERT_TRUE(loadPad(1, toneSample("before.wav", kTone1)));
    pad(1).setPlaying(true);
    // Set before the rebuild, so the halved level, 0.15 instead of 0.3, shows that the new units
    // received the model's values.
    model->sampler()->setVolume(0.5f);
    controller->resetAudioSetup();   // the rebuild after a media-services reset
    EXPECT_TRUE(sampler(1).samplerConnected());
    const auto rendered = renderToFile(kRenderFrames);
    ASSERT_EQ(rendered.size(), 4u);
    EXPECT_NEAR(level(rendered[0], kTone1), 0.5 * kPadAmplitude, kPadAmplitude * 0.05);
}

// Makes the device count as a phone for as long as this object lives.
struct PhoneProfile {
    platform::DeviceProfileOverride phone{[] {
        platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
        profile.idiom = platform::DeviceProfile::Idiom::phone;
        return profile;
    }()};
};

// Base classes are built in the order listed, so the phone profile is in force before the fixture
// sets up the engine.
class PhoneSamplerAudioTest : public PhoneProfile, public SamplerAudioTest {};

TEST_F(PhoneSamplerAudioTest, FourPadsABankAndNoPlayerForPadsNineToTwelve)
{
    EXPECT_EQ(sampler(1).numPlayers(), 4u);
    EXPECT_EQ(sampler(2).numPlayers(), 4u);
    // With four pads a bank, bus 4 of the container is the first player of the second bank.
    EXPECT_EQ(controller->samplerContainer()->playerAtBus(4), sampler(2).playerAtBus(0));
    const platform::LogCapture log;
    // Pads 9 to 12 exist in the model but have no player on a phone; setting them has to pass
    // without a warning.
    pad(10).setVolume(0.25f);
    pad(10).setFileURL(platform::URL::fileURL(toneSample("ten.wav", kTone2)));
    EXPECT_EQ(controller->samplerContainer()->playerAtBus(9), nullptr);
    EXPECT_FALSE(log.contains("invalid sample player"));
    // The volume of pad 10 must not reach another pad: bus 9 reduced to a bank of four would be
    // bus 1.
    for (std::uint64_t bus = 0; bus < 4; ++bus)
        for (std::uint64_t bank = 1; bank <= 2; ++bank) EXPECT_EQ(sampler(bank).playerAtBus(bus)->volume(), 1.0f);
}

}  // namespace
