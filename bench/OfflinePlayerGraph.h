#pragma once
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "bench/MixerIntoDevice.h"

#include <memory>

namespace bench {

/// One file player on a mixer into the null device, rendered offline by hand: the graph is
/// opened and connected, not yet initialised or started. Main thread.
struct OfflinePlayerGraph {
    OfflinePlayerGraph()
    {
        using namespace platform;
        auto made = std::make_unique<NullAudioDevice>(NullDevicePacing::offline);
        device = made.get();
        mixer = openMixerIntoDevice(graph, std::move(made));
        player = make<QBAudioFilePlayer>(QBAudioUnitInput{&graph, mixer, 0}, QBAbstractFilePlayer::defaultRenderFormat());
    }

    platform::AudioGraph graph;
    platform::AudioNodeId mixer = 0;
    platform::NullAudioDevice* device = nullptr;   // owned by the graph's output
    platform::Ref<QBAudioFilePlayer> player;
};

}  // namespace bench
