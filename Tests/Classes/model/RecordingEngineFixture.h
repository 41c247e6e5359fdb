#pragma once

#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/decks/DeckTestSettings.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/Song.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qbtest {

/// The engine as the program builds it, set up by the main window's notification, with two
/// decks that play tones through the model and a render into the `file` device; the
/// recordings land in a Documents folder of the test's own. Test thread.
class RecordingEngineFixture : public ::testing::Test {
protected:
    static constexpr double kTone1 = 440.0;    // deck 1
    static constexpr double kTone2 = 1000.0;   // deck 2
    static constexpr float kAmplitude = 0.4f;
    static constexpr std::uint64_t kPrefillFrames = 20480;

    RecordingEngineFixture()
    {
        platform::ApplicationContainer::setRootOverride(home.path());
        model->init();
        controller->init();
        platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
    }
    ~RecordingEngineFixture() override
    {
        controller = nullptr;
        DJGraph::disposeSharedDJGraph();
        platform::ApplicationContainer::setRootOverride({});
    }

    /// Loads a tone onto the deck and waits until its player holds `framesNeeded` frames (its
    /// feeder keeps up with a longer render while it runs).
    bool loadTone(std::int32_t number, double frequency, std::uint64_t framesNeeded = kPrefillFrames)
    {
        const std::size_t frames = 8 * 44100;
        const std::vector<float> tone = SignalProbe::sine(frequency, frames, kAmplitude);
        auto track = platform::make<DeckTestTrack>();
        track->setURL(platform::URL::fileURL(files.writeWav("deck" + std::to_string(number) + ".wav", {tone, tone})));
        Turntable& deck = *model->turntableNumber(number);
        deck.setSongTrack(track);
        QBAudioFilePlayer& player = controller->turntableNumber(number)->player();
        return MainLoopWaiter::runUntil([&] { return deck.song() && deck.song()->loadingSuccess(); }) &&
               MainLoopWaiter::runUntil([&] {
                   if (player.audioBuffer().nextFileReadPosition(false) >= std::int64_t(framesNeeded)) return true;
                   player.wakeupReadThreadAndBlock(true);
                   return false;
               });
    }
    bool loadBothDecks(std::uint64_t framesNeeded = kPrefillFrames)
    {
        return loadTone(1, kTone1, framesNeeded) && loadTone(2, kTone2, framesNeeded);
    }

    /// Plays both decks into a four-channel file for `frames` frames; `whileStopped` runs
    /// with the graph stopped just before the render starts (where a test starts a
    /// recording). The rendered channels.
    std::vector<std::vector<float>> renderToFile(std::uint64_t frames, const std::function<void()>& whileStopped = {})
    {
        for (std::int32_t number = 1; number <= 2; ++number) model->turntableNumber(number)->setIsPlaying(true);
        controller->stopGraph();
        const std::string path = files.folder().pathOf("render" + std::to_string(++renders) + ".wav");
        auto device = std::make_unique<platform::FileAudioDevice>(path, platform::FileDevicePacing::unpaced, frames);
        platform::FileAudioDevice& file = *device;
        EXPECT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
        if (whileStopped) whileStopped();
        EXPECT_TRUE(controller->startGraph());
        EXPECT_TRUE(file.waitUntilLimitReached(60.0));
        controller->stopGraph();
        return decode(path, 4);
    }

    /// Every frame of a file, `channels` channels.
    static std::vector<std::vector<float>> decode(const std::string& path, std::uint32_t channels = 2)
    {
        auto decoder = platform::AudioFileDecoder::open(path);
        EXPECT_TRUE(decoder) << (decoder ? "" : decoder.error().description());
        if (!decoder) return {};
        EXPECT_EQ(decoder.value()->fileFormat().channelCount, channels);
        EXPECT_EQ(decoder.value()->fileFormat().sampleRate, 44100.0);
        return DecodedAudio::readAll(*decoder.value(), channels);
    }

    /// The files in Documents with the extension `extension`.
    static std::vector<std::string> documentsWithExtension(const std::string& extension)
    {
        std::vector<std::string> found;
        const std::string documents = platform::ApplicationContainer::documentsFolder();
        if (const auto names = platform::FileManager::contentsOfFolder(documents))
            for (const std::string& name : *names)
                if (name.size() > extension.size() && name.ends_with("." + extension)) found.push_back(documents + "/" + name);
        return found;
    }

    TemporaryFolder home;
    SettingsScope settings{{{"DJAutoPlay", platform::Value(false)},
                            {"DJAutoJumpToStart", platform::Value(false)},
                            {"QBLimiterEnabled", platform::Value(true)},
                            {"DJTSplitOutput", platform::Value(false)}}};
    AudioFixtureFiles files;
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<DJTAudioController> controller = platform::make<DJTAudioController>(*model);
    int renders = 0;
};

}  // namespace qbtest
