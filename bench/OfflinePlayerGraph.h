#pragma once
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"

#include <memory>

namespace bench {

/// One file player on a mixer into the null device, rendered offline by hand: the graph is
/// opened and connected, not yet initialised or started. Main thread.
struct OfflinePlayerGraph {
    OfflinePlayerGraph()
    {
        using namespace platform;
        AudioNodeId output = 0;
        graph.addNode({ComponentType::output, ComponentSubType::deviceOutput, ComponentMaker::builtIn}, output);
        graph.addNode({ComponentType::mixer, ComponentSubType::multichannelMixer, ComponentMaker::builtIn}, mixer);
        graph.open();
        AudioProcessor* processor = nullptr;
        graph.processorOf(output, processor);
        auto& outputUnit = static_cast<OutputProcessor&>(*processor);
        outputUnit.setStreamFormat(AudioScope::input, 0, StreamFormat::render(2));
        auto made = std::make_unique<NullAudioDevice>(NullDevicePacing::offline);
        device = made.get();
        outputUnit.setDevice(std::move(made));
        graph.connect(mixer, 0, output, 0);
        player = make<QBAudioFilePlayer>(QBAudioUnitInput{&graph, mixer, 0}, QBAbstractFilePlayer::defaultRenderFormat());
    }

    platform::AudioGraph graph;
    platform::AudioNodeId mixer = 0;
    platform::NullAudioDevice* device = nullptr;   // owned by the graph's output
    platform::Ref<QBAudioFilePlayer> player;
};

}  // namespace bench
