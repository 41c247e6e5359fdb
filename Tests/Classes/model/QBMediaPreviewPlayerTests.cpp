/*
 * Runs a preview player on the fixture's engine and follows its state from loading to playing,
 * pausing, stopping or the end of the file. An item goes in through playItem, loading finishes
 * while the main loop runs, and an observation keeps each state change in `states`. The tests wait
 * with `reaches` and then compare the whole sequence, so a state that was passed quickly is still
 * checked.
 */
#include "Classes/model/QBMediaPreviewPlayer.h"

#include "Classes/model/RecordingEngineFixture.h"
#include "Platform/Media/FileAsset.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::Ref;
using platform::Value;
using qbtest::MainLoopWaiter;

/// The engine with a preview player over its preview and recording player; every state the
/// player takes is kept.
class QBMediaPreviewPlayerTest : public qbtest::RecordingEngineFixture {
protected:
    // 0.25 is the tone file's length in seconds: 11025 frames at 44100 a second.
    Ref<VQMediaAudioPlayerItem> fileItem(const std::string& path, bool playWhenLoaded)
    {
        return platform::make<VQMediaAudioPlayerItem>(Value(), platform::URL::fileURL(path), 0.25, playWhenLoaded);
    }
    std::string toneFile()
    {
        const std::vector<float> tone = qbtest::SignalProbe::sine(kTone1, 11025, kAmplitude);
        return files.writeWav("preview.wav", {tone, tone});
    }
    bool reaches(std::int32_t state)
    {
        return MainLoopWaiter::runUntil([&] { return preview->state() == state; });
    }

    // The base fixture has already set up the engine when this is made, and the player is released
    // before the base destructor disposes of the graph.
    Ref<QBMediaPreviewPlayer> preview = platform::make<QBMediaPreviewPlayer>(controller);
    std::vector<std::int32_t> states;
    // Declared after `states`, so the observation ends before the vector it writes to is
    // destroyed.
    platform::Observation watching = preview->observe(platform::KeyPath("state"), platform::Observe::newValue,
                                                      [this](const platform::Change& change) { states.push_back(change.newValue.toInt()); });
};

TEST_F(QBMediaPreviewPlayerTest, AFileItemPlaysThroughThePreviewPlayerToItsEnd)
{
    preview->playItem(fileItem(toneFile(), true));
    EXPECT_EQ(states, (std::vector<std::int32_t>{0}));
    ASSERT_TRUE(reaches(VQMediaAudioPlayer::kStatePlaying));
    EXPECT_NEAR(preview->duration(), 0.25, 0.001);

    // The graph is stopped while its output is exchanged for a file device. The limit of 44100
    // frames gives one second, enough for the quarter-second tone and the silence after it.
    controller->stopGraph();
    const std::string path = files.folder().pathOf("preview-render.wav");
    auto device = std::make_unique<platform::FileAudioDevice>(path, platform::FileDevicePacing::unpaced, 44100);
    // Taken before the move, since `device` is empty afterwards and the wait below still needs the
    // object.
    platform::FileAudioDevice& file = *device;
    ASSERT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
    ASSERT_TRUE(controller->startGraph());
    ASSERT_TRUE(file.waitUntilLimitReached(60.0));
    ASSERT_TRUE(reaches(VQMediaAudioPlayer::kStatePlayedToEnd));
    controller->stopGraph();

    // Loading is 0, loaded but paused 1, playing 2 and played to the end 5, so even an item that
    // starts by itself passes through paused.
    EXPECT_EQ(states, (std::vector<std::int32_t>{0, 1, 2, 5}));
    EXPECT_FALSE(preview->audioPlayer()->playing());
    EXPECT_NEAR(preview->currentTime(), 0.0, 0.001);
    // The tone is heard, and only for as long as the file lasts.
    double loudest = 0.0;
    double afterEnd = 0.0;
    for (const std::vector<float>& channel : decode(path, 4)) {
        for (std::size_t i = 0; i < channel.size(); ++i) {
            const double level = std::fabs(channel[i]);
            loudest = std::max(loudest, level);
            // Silence is measured after frame 15121, about 0.34 s, which leaves 4096 frames beyond
            // the tone's 11025 for a late start or a tail.
            if (i > 11025 + 4096) afterEnd = std::max(afterEnd, level);
        }
    }
    EXPECT_GT(loudest, 0.1);
    EXPECT_LT(afterEnd, 1e-4);
}

TEST_F(QBMediaPreviewPlayerTest, AnItemWithoutAFileURLPlaysItsTracksAsset)
{
    const std::string path = toneFile();
    const auto asset = platform::FileAsset::assetWithURL(platform::URL::fileURL(path));
    ASSERT_TRUE(asset);
    preview->playItem(platform::make<VQMediaAudioPlayerItem>(Value(asset.value()), platform::URL(), 0.25, true));
    ASSERT_TRUE(reaches(VQMediaAudioPlayer::kStatePlaying));
    EXPECT_EQ(preview->audioPlayer()->URL(), platform::URL::fileURL(path));
    EXPECT_EQ(states, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST_F(QBMediaPreviewPlayerTest, AnItemThatWaitsIsLoadedPausedAndStopsOnlyOnceLoaded)
{
    preview->playItem(fileItem(toneFile(), false));
    // The item is still loading here, so resume is refused and stop has no effect: the sequence at
    // the end has no 3 before its 1.
    EXPECT_FALSE(preview->resume());
    preview->stop();
    EXPECT_EQ(preview->state(), VQMediaAudioPlayer::kStateLoading);
    ASSERT_TRUE(reaches(VQMediaAudioPlayer::kStatePaused));
    EXPECT_FALSE(preview->audioPlayer()->playing());
    EXPECT_TRUE(preview->resume());
    EXPECT_TRUE(preview->audioPlayer()->playing());
    preview->stop();
    EXPECT_FALSE(preview->audioPlayer()->playing());
    preview->unloadCurrentItem();
    EXPECT_FALSE(preview->currentItem());
    EXPECT_EQ(states, (std::vector<std::int32_t>{0, 1, 2, 3, 6}));
}

TEST_F(QBMediaPreviewPlayerTest, AnItemWithoutAFileLeavesTheStateAndABadFileStops)
{
    preview->playItem(platform::make<VQMediaAudioPlayerItem>(Value(), platform::URL(), 10.0, true));
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(preview->currentItem());

    const std::string bad = files.folder().pathOf("not-audio.wav");
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("no sound in here"), bad).ok());
    const platform::LogCapture log;
    preview->playItem(fileItem(bad, true));
    ASSERT_TRUE(reaches(VQMediaAudioPlayer::kStateStopped));
    EXPECT_EQ(states, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(log.count("The preview of " + bad + " could not be loaded"), 1u);

    // A file that went away: the same stopped state and one line.
    const std::string gone = files.folder().pathOf("gone.wav");
    preview->playItem(fileItem(gone, true));
    // The state was already stopped after the bad file. The wait still means something because
    // playItem sets loading at once, which is the second 0 in `states`.
    ASSERT_TRUE(reaches(VQMediaAudioPlayer::kStateStopped));
    EXPECT_EQ(states, (std::vector<std::int32_t>{0, 3, 0, 3}));
    EXPECT_EQ(log.count("The preview of " + gone + " could not be loaded"), 1u);
}

}  // namespace
