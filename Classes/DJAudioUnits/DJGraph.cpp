/*
 * Wraps one platform audio graph: its life cycle, the links between its nodes, and a supervised
 * start. Platform calls mostly leave their status in `err`, and after dispose() has dropped
 * `m_Graph` the life cycle calls fail through noGraph(). Inserting or removing an effect rewires
 * the neighbouring nodes and then calls update(). safeStart() lets two timers watch one flag set
 * by the render notification, and finishSafeStart() clears up after success and timeout alike.
 */
#include "Classes/DJAudioUnits/DJGraph.h"

#include "Classes/DJAudioUnits/DJAudioStatus.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"

#include <optional>
#include <utility>

const platform::ClassInfo& DJGraph::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJGraph>("DJGraph", platform::Object::staticClassInfo());
    return info;
}

namespace {

// A function-local static is built on first use, so the slot does not depend on the order in which
// globals are initialized.
platform::Ref<DJGraph>& sharedSlot()
{
    static platform::Ref<DJGraph> slot;
    return slot;
}

}  // namespace

platform::Ref<DJGraph> DJGraph::sharedDJGraph()
{
    QB_ASSERT_MAIN_THREAD();
    platform::Ref<DJGraph>& slot = sharedSlot();
    if (!slot) slot = platform::make<DJGraph>();
    return slot;
}

void DJGraph::disposeSharedDJGraph()
{
    QB_ASSERT_MAIN_THREAD();
    // Drops only the slot's reference: a graph still held elsewhere lives on until its last holder
    // lets go, while the next sharedDJGraph() makes a new one.
    sharedSlot() = nullptr;
}

DJGraph::DJGraph() : m_Graph(std::make_unique<platform::AudioGraph>()) {}

DJGraph::~DJGraph()
{
    platform::log("Disposing graph");
    // The timers act on this object, so they are cancelled before the graph is taken down.
    if (m_graphRunningCheckTimer) m_graphRunningCheckTimer->invalidate();
    if (m_safeStartDeadline) m_safeStartDeadline->invalidate();
    // After dispose() there is no platform graph left to shut down.
    if (!m_Graph) return;
    m_Graph->stop();
    m_Graph->uninitialize();
    m_Graph->close();
}

// Records notOpen and so returns false, which callers pass on as their own result.
bool DJGraph::noGraph() { return djRecordStatus(err, platform::audioStatus(platform::AudioError::notOpen)); }

// These calls run in the order open, initialize, start, and back through stop, uninitialize,
// close. The order is the caller's to keep, as the wrapper itself checks only that a graph exists.
bool DJGraph::open() { return m_Graph ? djRecordStatus(err, m_Graph->open()) : noGraph(); }
bool DJGraph::initialize() { return m_Graph ? djRecordStatus(err, m_Graph->initialize()) : noGraph(); }
bool DJGraph::start() { return m_Graph ? djRecordStatus(err, m_Graph->start()) : noGraph(); }
bool DJGraph::stop() { return m_Graph ? djRecordStatus(err, m_Graph->stop()) : noGraph(); }
bool DJGraph::uninitialize() { return m_Graph ? djRecordStatus(err, m_Graph->uninitialize()) : noGraph(); }
bool DJGraph::close() { return m_Graph ? djRecordStatus(err, m_Graph->close()) : noGraph(); }

bool DJGraph::dispose()
{
    if (!m_Graph) return noGraph();
    // Disposing of a graph takes it out of service whatever state it is in.
    m_Graph->stop();
    // The results of these steps are ignored, since a graph that was never started or opened must
    // still be dropped. `err` therefore ends as success.
    m_Graph->uninitialize();
    m_Graph->close();
    m_Graph.reset();
    return djRecordStatus(err, platform::Status());
}

bool DJGraph::isRunning()
{
    if (!m_Graph) return noGraph();
    return m_Graph->isRunning();
}

bool DJGraph::isInitialized()
{
    if (!m_Graph) return noGraph();
    return m_Graph->isInitialized();
}

// Without a graph this answers 0 and leaves `err` untouched, as does cpuLoad().
std::uint32_t DJGraph::nodeCount() { return m_Graph ? m_Graph->nodeCount() : 0; }

float DJGraph::cpuLoad() { return m_Graph ? m_Graph->cpuLoad() : 0.0f; }

void DJGraph::show() { platform::logLine(m_Graph ? m_Graph->describe() : "DJGraph: disposed"); }

platform::Ref<DJNode> DJGraph::nodeWithComponentTypeComponentSubTypeComponentManufacturer(
    platform::ComponentType type, platform::ComponentSubType subType, platform::ComponentMaker manufacturer)
{
    return DJNode::nodeWithGraphComponentTypeComponentSubTypeComponentManufacturer(*this, type, subType,
                                                                                   manufacturer);
}

platform::Ref<DJNode> DJGraph::nodeAtIndex(std::uint32_t index)
{
    if (!m_Graph) {
        noGraph();
        return nullptr;
    }
    platform::AudioNodeId node = 0;
    if (!djRecordStatus(err, m_Graph->nodeAt(index, node))) return nullptr;
    return DJNode::nodeWithGraphNodeIndex(*this, node);
}

platform::AudioProcessor* DJGraph::audioUnitForNode(platform::AudioNodeId node)
{
    if (!m_Graph) {
        noGraph();
        return nullptr;
    }
    platform::AudioProcessor* unit = nullptr;
    djRecordStatus(err, m_Graph->processorOf(node, unit));
    return unit;
}

// A unit that is not in the graph is an ordinary answer here: the result is null and `err` does
// not change.
platform::Ref<DJNode> DJGraph::nodeForAudioUnit(const platform::AudioProcessor* unit)
{
    platform::AudioNodeId node = 0;
    if (!m_Graph || !unit || !m_Graph->nodeOf(unit, node).ok()) return nullptr;
    return DJNode::nodeWithGraphNodeIndex(*this, node);
}

bool DJGraph::connectSourceNodeAtBusToDestinationNodeAtBus(DJNode& source, std::uint32_t sourceBus,
                                                           DJNode& destination, std::uint32_t destinationBus)
{
    const bool connected = source.connectOutputBusToDestinationNodeAtInputBus(sourceBus, destination, destinationBus);
    // The source node makes the link and keeps the status in its own `err`; copying it lets
    // callers of the graph read it here.
    err = source.err;
    return connected;
}

bool DJGraph::disconnectInputFromDestinationNode(std::uint32_t input, DJNode& destination)
{
    if (!m_Graph) return noGraph();
    // Node ids belong to one graph, so an id from another graph could name an unrelated node here.
    // 0 is passed in its place.
    const platform::AudioNodeId node = destination.graph().get() == this ? destination.node() : 0;
    return djRecordStatus(err, m_Graph->disconnectInput(node, input));
}

bool DJGraph::removeNode(DJNode& node)
{
    if (!m_Graph) return noGraph();
    const platform::AudioNodeId id = node.graph().get() == this ? node.node() : 0;
    return djRecordStatus(err, m_Graph->removeNode(id));
}

bool DJGraph::connectNodesDestinationBus(const std::vector<platform::Ref<DJNode>>& nodes,
                                         std::uint32_t destinationBus)
{
    bool connected = true;
    // Writing i + 1 < size keeps an empty list from wrapping the unsigned size below zero; a list
    // of none or one makes no link and returns true. The references in the list must not be null.
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        // Only the last link uses `destinationBus`: for nodes A, B, C and bus 2, A goes to input 0
        // of B and B to input 2 of C.
        const std::uint32_t bus = i + 2 == nodes.size() ? destinationBus : 0;
        connected = connectSourceNodeAtBusToDestinationNodeAtBus(*nodes[i], 0, *nodes[i + 1], bus);
    }
    return connected;
}

bool DJGraph::update(std::chrono::milliseconds timeout)
{
    QB_ASSERT_MAIN_THREAD();
    if (!m_Graph) return noGraph();
    const platform::Status status = m_Graph->update(timeout);
    if (status == platform::audioStatus(platform::AudioError::updateTimedOut)) {
        err = status.code();
        // The notification is posted from a later turn of the main queue, after update() has
        // returned. The weak reference keeps the pending block from prolonging the graph's life,
        // and nothing is posted if the graph has gone by then.
        platform::mainQueue().async([graph = platform::Weak<DJGraph>(this)] {
            if (const platform::Ref<DJGraph> strong = graph.lock())
                platform::NotificationCenter::defaultCenter().post(DJGraphUnknownUpdateErrorNotification, strong.get());
        });
        platform::log("Unknown error updating graph");
        return false;
    }
    return djRecordStatus(err, status);
}

bool DJGraph::setMaximumFramesPerSlice()
{
    return m_Graph ? djRecordStatus(err, m_Graph->setMaximumFramesPerSlice(kMaximumFramesPerSlice)) : noGraph();
}

bool DJGraph::reset() { return m_Graph ? djRecordStatus(err, m_Graph->reset()) : noGraph(); }

platform::AudioProcessor*
DJGraph::addEffectWithComponentTypeComponentSubTypeComponentManufacturerBetweenSourceAndDestinationUnit(
    platform::ComponentType type, platform::ComponentSubType subType, platform::ComponentMaker manufacturer,
    platform::AudioProcessor* source, platform::AudioProcessor* destination)
{
    const platform::Ref<DJNode> sourceNode = nodeForAudioUnit(source);
    const platform::Ref<DJNode> destinationNode = nodeForAudioUnit(destination);
    const platform::Ref<DJNode> effect =
        nodeWithComponentTypeComponentSubTypeComponentManufacturer(type, subType, manufacturer);
    if (!effect) return nullptr;
    platform::AudioProcessor* unit = effect->audioUnit();
    if (unit) djRecordStatus(err, unit->setMaximumFramesPerSlice(kMaximumFramesPerSlice));
    // The effect already exists at this point, so its unit is returned unconnected when either
    // neighbour is not in the graph. The same happens below when the two are not directly linked.
    if (!sourceNode || !destinationNode) return unit;

    std::optional<platform::NodeInteraction> link;
    // Finds the direct link to learn its two buses; if there are several, the last one listed is
    // used.
    for (const platform::NodeInteraction& i : sourceNode->interactions())
        if (i.kind == platform::NodeInteraction::Kind::connection && i.sourceNode == sourceNode->node() &&
            i.destinationNode == destinationNode->node())
            link = i;
    if (!link) return unit;
    // The old link is cut first because the effect's output takes over the same destination input.
    // A link from output 0 to input 3 becomes source 0 to effect 0, then effect 0 to destination
    // 3.
    disconnectInputFromDestinationNode(link->destinationBus, *destinationNode);
    connectSourceNodeAtBusToDestinationNodeAtBus(*sourceNode, link->sourceBus, *effect, 0);
    connectSourceNodeAtBusToDestinationNodeAtBus(*effect, 0, *destinationNode, link->destinationBus);
    update();
    return unit;
}

bool DJGraph::removeAudioUnit(platform::AudioProcessor* unit)
{
    const platform::Ref<DJNode> node = nodeForAudioUnit(unit);
    if (!node) return false;
    std::optional<platform::NodeInteraction> upstream;
    std::optional<platform::NodeInteraction> downstream;
    for (const platform::NodeInteraction& i : node->interactions()) {
        if (i.kind != platform::NodeInteraction::Kind::connection) continue;
        // A link ending at this node is its input side and one starting from it is its output
        // side.
        if (i.destinationNode == node->node()) upstream = i;
        else if (i.sourceNode == node->node()) downstream = i;
    }
    // Both neighbours are needed to close the gap, so a node at either end of a chain is refused
    // before anything is changed.
    if (!upstream || !downstream) return false;
    const platform::Ref<DJNode> upstreamNode = DJNode::nodeWithGraphNodeIndex(*this, upstream->sourceNode);
    const platform::Ref<DJNode> downstreamNode = DJNode::nodeWithGraphNodeIndex(*this, downstream->destinationNode);
    disconnectInputFromDestinationNode(upstream->destinationBus, *node);
    disconnectInputFromDestinationNode(downstream->destinationBus, *downstreamNode);
    // The neighbours keep their own buses: with A's output 1 feeding the unit and the unit feeding
    // input 2 of B, A's output 1 now feeds input 2 of B.
    connectSourceNodeAtBusToDestinationNodeAtBus(*upstreamNode, upstream->sourceBus, *downstreamNode,
                                                 downstream->destinationBus);
    // Applies the bypassing link before the node is removed; the second update then covers the
    // removal and gives the result.
    update();
    removeNode(*node);
    return update();
}

bool DJGraph::isSourceNodeConnectedToDestination(DJNode& source, DJNode& destination)
{
    // Ids are compared below, and they mean the same node only within one graph.
    if (source.graph().get() != this || destination.graph().get() != this) return false;
    for (const platform::NodeInteraction& i : source.interactions())
        if (i.destinationNode == destination.node()) return true;
    return false;
}

bool DJGraph::safeStart(std::chrono::milliseconds interval, SafeStartCompletion completion)
{
    QB_ASSERT_MAIN_THREAD();
    // The deadline timer doubles as the mark of a start in progress. A second request is refused
    // and its completion is neither kept nor called.
    if (m_safeStartDeadline) return false;
    // Cleared before the notification is added, so a render it reports cannot be wiped out
    // afterwards.
    m_graphDidRender.store(false, std::memory_order_release);
    m_safeStartCompletion = std::move(completion);
    start();
    if (m_Graph) djRecordStatus(err, m_Graph->addRenderNotification({&DJGraph::noteRender, this}));
    // Each tick either finishes or restarts the graph. With an interval of 200 ms and a first
    // render at 450 ms, the ticks at 200 and 400 restart it and the one at 600 reports success,
    // unless the deadline comes first.
    m_graphRunningCheckTimer = platform::Timer::schedule<DJGraph>(
        *this, interval, platform::Repeats::yes, [](DJGraph& graph, platform::Timer&) { graph.makeGraphRunningCheck(); });
    m_safeStartDeadline = platform::Timer::schedule<DJGraph>(
        *this, kSafeStartTimeout, platform::Repeats::no, [](DJGraph& graph, platform::Timer&) {
            // A last look at the flag counts a render that arrived after the latest check as
            // success.
            if (graph.graphDidRender()) return graph.finishSafeStart(true);
            platform::log("Graph could not be started");
            platform::NotificationCenter::defaultCenter().post(DJGraphCannotBeStartedNotification);
            graph.finishSafeStart(false);
        });
    return true;
}

// Called by the graph while rendering, so it does no more than set an atomic flag; the timers on
// the main thread act on it.
QB_REALTIME platform::Status DJGraph::noteRender(void* context, std::uint32_t&, const platform::RenderTime&, std::uint32_t,
                                     std::uint32_t, platform::AudioBuffers&) noexcept
{
    static_cast<DJGraph*>(context)->m_graphDidRender.store(true, std::memory_order_release);
    return platform::Status();
}

void DJGraph::makeGraphRunningCheck()
{
    if (graphDidRender()) return finishSafeStart(true);
    platform::log("Trying to re-start graph");
    stopAndStartGraph();
}

void DJGraph::stopAndStartGraph()
{
    // Looks at the flag again so that a graph that has begun to render is not stopped.
    if (graphDidRender()) return;
    stop();
    start();
}

void DJGraph::finishSafeStart(bool rendered)
{
    // Must name the same function and context as the registration in safeStart(), which together
    // identify the notification to remove.
    if (m_Graph) m_Graph->removeRenderNotification({&DJGraph::noteRender, this});
    for (std::shared_ptr<platform::Timer>* timer : {&m_graphRunningCheckTimer, &m_safeStartDeadline}) {
        if (*timer) (*timer)->invalidate();
        timer->reset();
    }
    // The completion is moved out and the timers are already cleared before it runs, so it may
    // call safeStart() again without being refused or having its new completion overwritten.
    if (const SafeStartCompletion completion = std::exchange(m_safeStartCompletion, {})) completion(rendered);
}
