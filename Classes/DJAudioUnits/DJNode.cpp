/*
 * Implements a node handle that stores a weak graph reference and an identifier and looks the
 * platform graph up again for each call. Calls on an existing node share one path: lock the weak
 * reference, take the platform graph from the DJGraph, make the call and put its status through
 * djRecordStatus, with kGraphGone used when either is missing. Adding a node records into the
 * graph's `err`, since no node exists yet; later calls record into the node's own.
 */
#include "Classes/DJAudioUnits/DJNode.h"

#include "Classes/DJAudioUnits/DJAudioStatus.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioGraph.h"

const platform::ClassInfo& DJNode::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJNode>("DJNode", platform::Object::staticClassInfo());
    return info;
}

namespace {

// The status of a call whose graph is gone.
const platform::Status kGraphGone = platform::audioStatus(platform::AudioError::notOpen);

}  // namespace

platform::Ref<DJNode> DJNode::nodeWithGraphComponentTypeComponentSubTypeComponentManufacturer(
    DJGraph& graph, platform::ComponentType type, platform::ComponentSubType subType,
    platform::ComponentMaker manufacturer)
{
    platform::AudioGraph* handle = graph.graph();
    platform::AudioNodeId node = 0;
    // The platform graph is null after DJGraph::dispose, so kGraphGone is recorded without a call
    // and no DJNode is made.
    const platform::Status status = handle ? handle->addNode({type, subType, manufacturer}, node) : kGraphGone;
    if (!djRecordStatus(graph.err, status)) return nullptr;
    return platform::make<DJNode>(graph, node);
}

platform::Ref<DJNode> DJNode::nodeWithGraphNodeIndex(DJGraph& graph, platform::AudioNodeId node)
{
    return platform::make<DJNode>(graph, node);
}

DJNode::DJNode(DJGraph& graph, platform::AudioNodeId node) : m_graph(&graph), m_node(node) {}

platform::Ref<DJGraph> DJNode::graph() const noexcept { return m_graph.lock(); }

platform::AudioProcessor* DJNode::audioUnit()
{
    platform::AudioProcessor* unit = nullptr;
    // The local strong reference keeps the DJGraph, which owns the platform graph, alive until the
    // call through the raw `handle` has returned.
    const platform::Ref<DJGraph> graph = m_graph.lock();
    platform::AudioGraph* handle = graph ? graph->graph() : nullptr;
    djRecordStatus(err, handle ? handle->processorOf(m_node, unit) : kGraphGone);
    return unit;
}

// m_node keeps its value after a removal, so later calls still pass the old identifier and leave
// the platform graph to answer for it.
bool DJNode::removeFromGraph()
{
    const platform::Ref<DJGraph> graph = m_graph.lock();
    platform::AudioGraph* handle = graph ? graph->graph() : nullptr;
    return djRecordStatus(err, handle ? handle->removeNode(m_node) : kGraphGone);
}

// If both nodes have lost their graphs, the null references compare equal, but `handle` is null
// too, so kGraphGone is recorded and nothing is connected.
bool DJNode::connectOutputBusToDestinationNodeAtInputBus(std::uint32_t outputBus, DJNode& destination,
                                                         std::uint32_t inputBus)
{
    const platform::Ref<DJGraph> graph = m_graph.lock();
    platform::AudioGraph* handle = graph ? graph->graph() : nullptr;
    // A node of another graph is unknown to this one, which the platform graph reports.
    const platform::AudioNodeId target = destination.graph() == graph ? destination.node() : 0;
    return djRecordStatus(err, handle ? handle->connect(m_node, outputBus, target, inputBus) : kGraphGone);
}

bool DJNode::connectToDestination(DJNode& destination)
{
    return connectOutputBusToDestinationNodeAtInputBus(0, destination, 0);
}

std::vector<platform::NodeInteraction> DJNode::interactions()
{
    std::vector<platform::NodeInteraction> found;
    const platform::Ref<DJGraph> graph = m_graph.lock();
    platform::AudioGraph* handle = graph ? graph->graph() : nullptr;
    djRecordStatus(err, handle ? handle->interactions(m_node, found) : kGraphGone);
    return found;
}

// Runs a new query and so overwrites `err`, which is what tells a count of 0 for an unconnected
// node from a failed query.
std::uint32_t DJNode::connectionCount() { return std::uint32_t(interactions().size()); }
