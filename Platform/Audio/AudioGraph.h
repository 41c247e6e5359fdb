#pragma once
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/ComponentDescription.h"
#include "Platform/Audio/NodeInteraction.h"
#include "Platform/Audio/RenderCallback.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Status.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class OutputProcessor;

/// A graph of processing units pulled by its output unit. Nodes are made from component
/// triples; connections and input callbacks are pending until `update`, which hands them to
/// the render thread between two cycles and waits until it has taken them. A removed node is
/// destroyed only after the render thread let go of it.
/// Owned by whoever made it (the audio controller); built and changed on the main thread.
class PLATFORM_API AudioGraph {
public:
    /// How long `update` waits for the render thread unless told otherwise.
    static constexpr std::chrono::milliseconds kDefaultUpdateTimeout{5000};

    AudioGraph();
    ~AudioGraph();
    AudioGraph(const AudioGraph&) = delete;
    AudioGraph& operator=(const AudioGraph&) = delete;

    /// Adds a node for `description`; unknownComponent when there is no such unit.
    Status addNode(const ComponentDescription& description, AudioNodeId& node);
    /// Removes a node and every interaction involving it (pending until `update`).
    Status removeNode(AudioNodeId node);
    std::uint32_t nodeCount() const noexcept;
    /// The node at a 0-based index of the graph's list.
    Status nodeAt(std::uint32_t index, AudioNodeId& node) const;
    /// The unit of a node; the graph must be open. Null with a status on failure.
    Status processorOf(AudioNodeId node, AudioProcessor*& processor) const;
    /// The node holding `processor`.
    Status nodeOf(const AudioProcessor* processor, AudioNodeId& node) const;

    /// Connects output `sourceBus` of one node to input `destinationBus` of another,
    /// replacing what fed that input. Pending until `update`.
    Status connect(AudioNodeId source, std::uint32_t sourceBus, AudioNodeId destination, std::uint32_t destinationBus);
    /// Feeds an input element from a render callback. Pending until `update`.
    Status setInputCallback(AudioNodeId destination, std::uint32_t destinationBus, RenderCallback callback);
    /// Disconnects one input element; noConnection when nothing feeds it. Pending until `update`.
    Status disconnectInput(AudioNodeId destination, std::uint32_t destinationBus);
    /// Removes every connection and callback. Pending until `update`.
    void clearConnections();
    /// The pending interactions in which `node` is source or destination.
    Status interactions(AudioNodeId node, std::vector<NodeInteraction>& interactions) const;
    /// Whether changes wait for `update`.
    bool hasPendingChanges() const noexcept;

    /// Makes pending changes take effect. While the graph runs, waits (sleeping) until the
    /// render thread has taken them; updateTimedOut when it did not within `timeout` (the
    /// changes then take effect whenever the render thread next runs). Main thread.
    Status update(std::chrono::milliseconds timeout = kDefaultUpdateTimeout);

    // The lifecycle: open → initialised → running, and back. Main thread.
    Status open();
    Status initialize();
    Status start();
    Status stop();
    Status uninitialize();
    Status close();
    bool isOpen() const noexcept;
    bool isInitialized() const noexcept;
    bool isRunning() const noexcept;

    /// Every unit's maximum frames per slice; the status of the last unit. Main thread.
    Status setMaximumFramesPerSlice(std::uint32_t frames);
    /// Resets every unit; the status of the last unit. Main thread.
    Status reset();
    /// Render notifications of the output unit (before and after each cycle). Main thread.
    Status addRenderNotification(RenderCallback callback);
    Status removeRenderNotification(RenderCallback callback);
    /// The output unit's load of its last buffer, 0 to 1. Any thread.
    float cpuLoad() const noexcept;
    /// A text listing of nodes and interactions, for the console.
    std::string describe() const;

private:
    struct Impl;
    static void renderCycleStarts(void* context) noexcept;
    OutputProcessor* outputProcessor() const noexcept;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
