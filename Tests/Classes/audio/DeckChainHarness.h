#pragma once
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/URL.h"

#include "Support/MainLoopWaiter.h"

#include <cmath>
#include <string>
#include <vector>

namespace qbtest {

/// A deck's file player with a chain of units, loaded with a test file and pulled by hand
/// through its render callback as the render thread would. Test thread.
class DeckChainHarness {
public:
    DeckChainHarness() : player(platform::make<QBAudioFilePlayer>()) {}

    /// Makes `units` the player's chain (the first pulls the player).
    void setChain(const std::vector<platform::Ref<DJAbstractProcessingUnit>>& units) { player->setProcessingChain(units); }

    /// Loads `path` and waits until the ring buffer holds `frames` frames from the start.
    bool load(const std::string& path, std::int64_t frames = 65536)
    {
        bool finished = false;
        bool success = false;
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            DJPlayerDidFinishLoading, player.get(), [&](const platform::Notification& n) {
                finished = true;
                const auto entry = n.userInfo.find("LoadingSuccess");
                success = entry != n.userInfo.end() && entry->second.toBool();
            });
        player->setURL(platform::URL::fileURL(path));
        if (!MainLoopWaiter::runUntil([&] { return finished; }) || !success) return false;
        return fill(std::min(frames, player->duration()));
    }
    /// Waits until the ring buffer holds the file up to `to`.
    bool fill(std::int64_t to)
    {
        return waitForFeeder([&] { return player->audioBuffer().nextFileReadPosition(false) >= to; });
    }
    /// Waits until `done`, ringing the feeder (which sleeps after 32,768 frames).
    bool waitForFeeder(const std::function<bool()>& done)
    {
        return MainLoopWaiter::runUntil([&] {
            if (done()) return true;
            player->wakeupReadThreadAndBlock(true);
            return false;
        });
    }

    /// One render cycle of `frames` frames, appended to `left` and `right`.
    void render(std::uint32_t frames)
    {
        if (storage.frameCapacity() < frames) storage = platform::AudioBufferStorage(2, frames);
        platform::AudioBuffers io = storage.sized(frames);
        std::uint32_t flags = 0;
        const platform::RenderTime time{sampleTime, 0};
        sampleTime += frames;
        const platform::RenderCallback callback = player->renderCallback();
        {
            const platform::rt::AudioThreadScope audioThread;
            callback.function(callback.context, flags, time, 0, frames, io);
        }
        left.insert(left.end(), io.channel(0), io.channel(0) + frames);
        right.insert(right.end(), io.channel(1), io.channel(1) + frames);
    }
    void renderCycles(int cycles, std::uint32_t frames)
    {
        for (int i = 0; i < cycles; ++i) render(frames);
    }
    void clear()
    {
        left.clear();
        right.clear();
    }
    /// The player's position in frames.
    double position() const { return double(player->currentTimeInSeconds()) * 44100.0; }

    platform::Ref<QBAudioFilePlayer> player;
    std::vector<float> left;
    std::vector<float> right;

private:
    platform::AudioBufferStorage storage;
    double sampleTime = 0.0;
};

}  // namespace qbtest
