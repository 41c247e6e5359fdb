#pragma once
#include "Platform/Audio/NodeInteraction.h"
#include "Platform/Foundation/Ref.h"

#include <cstdint>
#include <vector>

namespace platform {
class AudioGraph;
}
class DJAbstractProcessingUnit;

/// The side of a file player that faces the graph: the unit input it feeds, its processing
/// chain and its output shaping. Implemented by QBAbstractFilePlayer; main thread.
class DJAudioUnitPlayer {
public:
    virtual ~DJAudioUnitPlayer();

    /// The node whose input the player feeds (0 without one).
    virtual platform::AudioNodeId audioUnit() const = 0;
    /// Feeds input `inputElement` of `node` in `graph` from now on (pending until the graph's
    /// next update).
    virtual void replaceAudioUnit(platform::AudioGraph& graph, platform::AudioNodeId node) = 0;
    /// Answers false and does nothing.
    virtual bool resetAudioUnit() = 0;
    /// Takes a validated length: the file's length, the loop region and the traverser's end.
    virtual void setDurationInFrames(std::int64_t frames) = 0;
    /// The chain the render callback pulls, first unit pulled last; empty: the player alone.
    virtual void setProcessingChain(const std::vector<platform::Ref<DJAbstractProcessingUnit>>& units) = 0;
    /// Outputs both channels as their mean.
    virtual void setMixStereoToMono(bool mixStereoToMono) = 0;
};
