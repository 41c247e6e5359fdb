#pragma once
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/ComponentDescription.h"
#include "Platform/Audio/NodeInteraction.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>

class DJGraph;

/// One node of a DJGraph: its identifier and the way to its unit, connections and removal.
/// Made by the graph or the factories below and held by whoever asked; it does not keep the
/// graph alive, and answers failures once the graph is gone. Main thread.
class DJNode : public platform::Object {
    QB_OBJECT(DJNode)
public:
    /// Adds a node for the component triple to `graph`; null, logged, when it cannot be added.
    static platform::Ref<DJNode> nodeWithGraphComponentTypeComponentSubTypeComponentManufacturer(
        DJGraph& graph, platform::ComponentType type, platform::ComponentSubType subType,
        platform::ComponentMaker manufacturer);
    /// Wraps a node `graph` already has; adds nothing.
    static platform::Ref<DJNode> nodeWithGraphNodeIndex(DJGraph& graph, platform::AudioNodeId node);

    /// Wraps `node` of `graph`; use the factories, which check what they wrap.
    DJNode(DJGraph& graph, platform::AudioNodeId node);

    /// The node's unit; the graph must be open. Null, logged, when the graph cannot give it
    /// (not open, node removed, graph gone). Asked of the graph on every call, so a removed
    /// node never hands out a unit that is being freed.
    platform::AudioProcessor* audioUnit();
    /// The graph's identifier of the node.
    platform::AudioNodeId node() const noexcept { return m_node; }
    /// The graph the node belongs to; null once that graph is gone.
    platform::Ref<DJGraph> graph() const noexcept;

    /// Removes the node and everything connected to it (pending until the graph's update).
    bool removeFromGraph();
    /// Connects output `outputBus` of this node to input `inputBus` of `destination`
    /// (pending until the graph's update).
    bool connectOutputBusToDestinationNodeAtInputBus(std::uint32_t outputBus, DJNode& destination,
                                                     std::uint32_t inputBus);
    /// Output 0 to input 0 of `destination`.
    bool connectToDestination(DJNode& destination);
    /// Connections and input callbacks that involve the node; 0 when the query fails.
    std::uint32_t connectionCount();
    /// The node's connections and input callbacks (empty, logged, when the query fails).
    std::vector<platform::NodeInteraction> interactions();

    /// Status of the node's last platform call (0 = success).
    std::int32_t err = 0;

private:
    platform::Weak<DJGraph> m_graph;
    platform::AudioNodeId m_node;
};
