#pragma once
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Audio/OutputProcessor.h"

#include <memory>

namespace bench {

/// Adds to `graph` an output unit playing to `device` and a stereo mixer into it, opens the
/// graph and connects the two: not yet initialised or started. Answers the mixer. Main thread.
inline platform::AudioNodeId openMixerIntoDevice(platform::AudioGraph& graph,
                                                 std::unique_ptr<platform::AudioOutputDevice> device)
{
    using namespace platform;
    AudioNodeId output = 0;
    AudioNodeId mixer = 0;
    graph.addNode({ComponentType::output, ComponentSubType::deviceOutput, ComponentMaker::builtIn}, output);
    graph.addNode({ComponentType::mixer, ComponentSubType::multichannelMixer, ComponentMaker::builtIn}, mixer);
    graph.open();
    AudioProcessor* processor = nullptr;
    graph.processorOf(output, processor);
    auto& outputUnit = static_cast<OutputProcessor&>(*processor);
    outputUnit.setStreamFormat(AudioScope::input, 0, StreamFormat::render(2));
    outputUnit.setDevice(std::move(device));
    graph.connect(mixer, 0, output, 0);
    return mixer;
}

}  // namespace bench
