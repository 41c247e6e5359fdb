#pragma once
#include "Classes/DJAudioUnits/DJNode.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/ComponentDescription.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class AudioGraph;
class Timer;
}

/// The engine's audio processing graph as the audio controller builds it: the platform
/// graph's lifecycle, nodes and connections one for one, an update that waits until the
/// render thread has taken a structural change, the insertion and removal of a unit between
/// two connected units, and a safe start that proves the graph renders. Failing calls are logged and kept in `err`; operations
/// answer true on success. One process-wide instance (`sharedDJGraph`) owned by its slot;
/// built, changed and updated on the main thread.
class DJGraph : public platform::Object {
    QB_OBJECT(DJGraph)
public:
    /// Posted on the main thread (no object) when a safe start saw the graph render no cycle.
    static constexpr std::string_view DJGraphCannotBeStartedNotification = "DJGraphCannotBeStarted";
    /// Posted on the main thread (object: the graph) when an update was not taken in time.
    static constexpr std::string_view DJGraphUnknownUpdateErrorNotification = "DJGraphUnknownUpdateError";
    /// The maximum frames per slice the graph gives its units.
    static constexpr std::uint32_t kMaximumFramesPerSlice = 7168;
    /// How long `update` waits for the render thread.
    static constexpr std::chrono::milliseconds kUpdateTimeout{5000};
    /// How long a safe start waits for a rendered cycle.
    static constexpr std::chrono::milliseconds kSafeStartTimeout{12500};
    /// How often a safe start checks the graph unless told otherwise.
    static constexpr std::chrono::milliseconds kSafeStartCheckInterval{4000};
    /// Told on the main thread whether a safe start saw a rendered cycle in time.
    using SafeStartCompletion = std::function<void(bool rendered)>;

    /// The process-wide graph, made on first use. Main thread.
    static platform::Ref<DJGraph> sharedDJGraph();
    /// Lets go of the process-wide graph; the next `sharedDJGraph` makes a fresh one. Main thread.
    static void disposeSharedDJGraph();

    /// A new, empty platform graph.
    DJGraph();
    /// Logs "Disposing graph", stops, uninitialises, closes and disposes of the platform graph.
    ~DJGraph() override;

    // The platform graph's lifecycle, one for one. `dispose` also drops the graph itself, so
    // every later call fails.
    bool open();
    bool initialize();
    bool start();
    bool stop();
    bool uninitialize();
    bool close();
    bool dispose();
    bool isRunning();
    bool isInitialized();

    /// Nodes in the graph; 0 without a graph.
    std::uint32_t nodeCount();
    /// The output's load of its last buffer, 0 to 1; 0 without a graph.
    float cpuLoad();
    /// The platform graph; null once disposed.
    platform::AudioGraph* graph() const noexcept { return m_Graph.get(); }
    /// Prints the graph's nodes and connections to the log.
    void show();

    /// A new node for the component triple; null, logged, when it cannot be added.
    platform::Ref<DJNode> nodeWithComponentTypeComponentSubTypeComponentManufacturer(
        platform::ComponentType type, platform::ComponentSubType subType, platform::ComponentMaker manufacturer);
    /// The node at a 0-based index; null, logged, when there is none.
    platform::Ref<DJNode> nodeAtIndex(std::uint32_t index);
    /// The unit of a node identifier (the graph must be open); null, logged, on failure.
    platform::AudioProcessor* audioUnitForNode(platform::AudioNodeId node);
    /// The node holding `unit`; null when no node of the graph holds it.
    platform::Ref<DJNode> nodeForAudioUnit(const platform::AudioProcessor* unit);

    /// Connects output `sourceBus` of `source` to input `destinationBus` of `destination`.
    bool connectSourceNodeAtBusToDestinationNodeAtBus(DJNode& source, std::uint32_t sourceBus, DJNode& destination,
                                                      std::uint32_t destinationBus);
    /// Disconnects input `input` of `destination`; false, logged and kept in `err`, when
    /// nothing fed it or the node is not in the graph.
    bool disconnectInputFromDestinationNode(std::uint32_t input, DJNode& destination);
    /// Removes `node`; false, logged and kept in `err`, when it is not in the graph.
    bool removeNode(DJNode& node);
    /// Connects each node's output 0 to the next node's input 0, the last link ending on
    /// `destinationBus`; one node or none connects nothing and answers true.
    bool connectNodesDestinationBus(const std::vector<platform::Ref<DJNode>>& nodes, std::uint32_t destinationBus);

    /// Makes pending changes take effect and, while the graph runs, waits (sleeping) until
    /// the render thread has taken them. When it has not within `timeout`, posts
    /// "DJGraphUnknownUpdateError" on the main thread without waiting, logs "Unknown error
    /// updating graph" and answers false. Main thread.
    bool update(std::chrono::milliseconds timeout = kUpdateTimeout);

    /// Gives every unit kMaximumFramesPerSlice; the result of the last unit. Before `initialize`.
    bool setMaximumFramesPerSlice();
    /// Resets every unit; the result of the last unit.
    bool reset();

    /// Adds a unit of the component triple and, when `source` feeds `destination`, puts it
    /// between them and updates. Answers the new unit (unconnected when the two were not
    /// connected), or null when it could not be added.
    platform::AudioProcessor* addEffectWithComponentTypeComponentSubTypeComponentManufacturerBetweenSourceAndDestinationUnit(
        platform::ComponentType type, platform::ComponentSubType subType, platform::ComponentMaker manufacturer,
        platform::AudioProcessor* source, platform::AudioProcessor* destination);
    /// Takes `unit` out from between its upstream and downstream nodes, joins those two and
    /// removes the unit's node; false, changing nothing, unless it has both.
    bool removeAudioUnit(platform::AudioProcessor* unit);
    /// Whether one of the source's connections ends on `destination`.
    bool isSourceNodeConnectedToDestination(DJNode& source, DJNode& destination);

    /// Starts the graph and proves that it renders: a render notification notes the first
    /// cycle; every `interval` a check on the main run loop stops and starts the graph again
    /// ("Trying to re-start graph") while no cycle has been seen. When none is seen within
    /// kSafeStartTimeout, logs "Graph could not be started" and posts
    /// "DJGraphCannotBeStarted". `completion` hears the outcome either way. Returns at once;
    /// false, without starting anything, while another safe start runs. Main thread.
    bool safeStart(std::chrono::milliseconds interval = kSafeStartCheckInterval, SafeStartCompletion completion = {});
    /// Whether the running safe start has seen a rendered cycle. Any thread.
    bool graphDidRender() const noexcept { return m_graphDidRender.load(std::memory_order_acquire); }

    /// Status of the graph's last platform call (0 = success).
    std::int32_t err = 0;

private:
    /// Records a failure of a call made without a graph.
    bool noGraph();
    QB_REALTIME static platform::Status noteRender(void* context, std::uint32_t& flags, const platform::RenderTime& time,
                                                   std::uint32_t bus, std::uint32_t frames,
                                                   platform::AudioBuffers& io) noexcept;
    void makeGraphRunningCheck();
    void stopAndStartGraph();
    void finishSafeStart(bool rendered);

    std::unique_ptr<platform::AudioGraph> m_Graph;
    std::atomic<bool> m_graphDidRender{false};   // written by the render notification
    std::shared_ptr<platform::Timer> m_graphRunningCheckTimer;
    std::shared_ptr<platform::Timer> m_safeStartDeadline;
    SafeStartCompletion m_safeStartCompletion;
};
