#include "Platform/Audio/AudioGraph.h"

#include "Platform/Audio/AudioComponent.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/OutputProcessor.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

namespace platform {

namespace {

// What the render thread copies into the units' input elements at the start of a cycle.
struct Assignment {
    AudioProcessor* processor;
    std::uint32_t bus;
    InputSource source;
};

struct Topology {
    std::uint64_t generation = 0;
    std::vector<Assignment> assignments;
};

struct Node {
    AudioNodeId id;
    std::unique_ptr<AudioProcessor> processor;
};

// A removed unit, kept until the render thread has taken a topology without it.
struct RetiredNode {
    std::uint64_t generation;
    std::unique_ptr<AudioProcessor> processor;
};

}  // namespace

struct AudioGraph::Impl {
    std::vector<Node> nodes;
    std::vector<std::unique_ptr<AudioProcessor>> removedSinceUpdate;
    std::vector<RetiredNode> retired;
    std::vector<NodeInteraction> pending;
    bool dirty = false;
    AudioNodeId nextId = 1;
    bool open = false;
    bool initialized = false;
    bool running = false;

    std::uint64_t generation = 0;
    std::vector<std::unique_ptr<Topology>> inFlight;
    std::atomic<Topology*> published{nullptr};
    std::atomic<std::uint64_t> acknowledged{0};

    Node* find(AudioNodeId id)
    {
        const auto found = std::find_if(nodes.begin(), nodes.end(), [id](const Node& n) { return n.id == id; });
        return found == nodes.end() ? nullptr : &*found;
    }

    std::unique_ptr<Topology> makeTopology()
    {
        auto topology = std::make_unique<Topology>();
        topology->generation = ++generation;
        for (const Node& node : nodes) {
            for (std::uint32_t bus = 0; bus < node.processor->elementCount(AudioScope::input); ++bus) {
                InputSource source;
                const auto entry = std::find_if(pending.begin(), pending.end(), [&](const NodeInteraction& i) {
                    return i.destinationNode == node.id && i.destinationBus == bus;
                });
                if (entry != pending.end()) {
                    if (entry->kind == NodeInteraction::Kind::inputCallback) source = InputSource::renderCallback(entry->callback);
                    else source = InputSource::connection(find(entry->sourceNode)->processor.get(), entry->sourceBus);
                }
                topology->assignments.push_back({node.processor.get(), bus, source});
            }
        }
        return topology;
    }

    static void apply(const Topology& topology) noexcept
    {
        for (const Assignment& assignment : topology.assignments)
            assignment.processor->applyInputSource(assignment.bus, assignment.source);
    }

    // Frees what the render thread no longer sees. Main thread.
    void collect()
    {
        const std::uint64_t taken = acknowledged.load(std::memory_order_acquire);
        std::erase_if(inFlight, [&](const std::unique_ptr<Topology>& t) {
            return t->generation <= taken && t.get() != published.load(std::memory_order_acquire);
        });
        std::erase_if(retired, [&](const RetiredNode& r) { return r.generation <= taken; });
    }

    // Applies on this thread; only while no render thread runs.
    void applyDirectly(std::unique_ptr<Topology> topology)
    {
        if (Topology* untaken = published.exchange(nullptr, std::memory_order_acq_rel)) apply(*untaken);
        apply(*topology);
        acknowledged.store(topology->generation, std::memory_order_release);
        for (auto& processor : removedSinceUpdate) retired.push_back({topology->generation, std::move(processor)});
        removedSinceUpdate.clear();
        dirty = false;
        collect();
    }
};

AudioGraph::AudioGraph() : _impl(std::make_unique<Impl>()) {}

AudioGraph::~AudioGraph()
{
    stop();
    uninitialize();
}

Status AudioGraph::addNode(const ComponentDescription& description, AudioNodeId& node)
{
    node = 0;
    auto processor = AudioComponent::instantiate(description);
    if (!processor) return audioStatus(AudioError::unknownComponent);
    node = _impl->nextId++;
    _impl->nodes.push_back({node, std::move(processor)});
    _impl->dirty = true;
    return Status();
}

Status AudioGraph::removeNode(AudioNodeId node)
{
    const auto found = std::find_if(_impl->nodes.begin(), _impl->nodes.end(), [node](const Node& n) { return n.id == node; });
    if (found == _impl->nodes.end()) return audioStatus(AudioError::nodeNotFound);
    std::erase_if(_impl->pending, [node](const NodeInteraction& i) {
        return i.destinationNode == node || (i.kind == NodeInteraction::Kind::connection && i.sourceNode == node);
    });
    if (found->processor.get() == outputProcessor() && isRunning()) stop();
    _impl->removedSinceUpdate.push_back(std::move(found->processor));
    _impl->nodes.erase(found);
    _impl->dirty = true;
    return Status();
}

std::uint32_t AudioGraph::nodeCount() const noexcept { return std::uint32_t(_impl->nodes.size()); }

Status AudioGraph::nodeAt(std::uint32_t index, AudioNodeId& node) const
{
    node = 0;
    if (index >= _impl->nodes.size()) return audioStatus(AudioError::nodeNotFound);
    node = _impl->nodes[index].id;
    return Status();
}

Status AudioGraph::processorOf(AudioNodeId node, AudioProcessor*& processor) const
{
    processor = nullptr;
    if (!_impl->open) return audioStatus(AudioError::notOpen);
    const Node* found = _impl->find(node);
    if (!found) return audioStatus(AudioError::nodeNotFound);
    processor = found->processor.get();
    return Status();
}

Status AudioGraph::nodeOf(const AudioProcessor* processor, AudioNodeId& node) const
{
    node = 0;
    for (const Node& candidate : _impl->nodes)
        if (processor && candidate.processor.get() == processor) {
            node = candidate.id;
            return Status();
        }
    return audioStatus(AudioError::nodeNotFound);
}

Status AudioGraph::connect(AudioNodeId source, std::uint32_t sourceBus, AudioNodeId destination,
                           std::uint32_t destinationBus)
{
    const Node* from = _impl->find(source);
    const Node* to = _impl->find(destination);
    if (!from || !to) return audioStatus(AudioError::nodeNotFound);
    if (source == destination) return audioStatus(AudioError::invalidConnection);
    if (sourceBus >= from->processor->elementCount(AudioScope::output) ||
        destinationBus >= to->processor->elementCount(AudioScope::input))
        return audioStatus(AudioError::invalidElement);
    disconnectInput(destination, destinationBus);
    _impl->pending.push_back({NodeInteraction::Kind::connection, source, sourceBus, destination, destinationBus, {}});
    _impl->dirty = true;
    return Status();
}

Status AudioGraph::setInputCallback(AudioNodeId destination, std::uint32_t destinationBus, RenderCallback callback)
{
    const Node* to = _impl->find(destination);
    if (!to) return audioStatus(AudioError::nodeNotFound);
    if (destinationBus >= to->processor->elementCount(AudioScope::input)) return audioStatus(AudioError::invalidElement);
    if (!callback) return audioStatus(AudioError::invalidProperty);
    disconnectInput(destination, destinationBus);
    _impl->pending.push_back({NodeInteraction::Kind::inputCallback, 0, 0, destination, destinationBus, callback});
    _impl->dirty = true;
    return Status();
}

Status AudioGraph::disconnectInput(AudioNodeId destination, std::uint32_t destinationBus)
{
    if (!_impl->find(destination)) return audioStatus(AudioError::nodeNotFound);
    const auto removed = std::erase_if(_impl->pending, [&](const NodeInteraction& i) {
        return i.destinationNode == destination && i.destinationBus == destinationBus;
    });
    if (removed == 0) return audioStatus(AudioError::noConnection);
    _impl->dirty = true;
    return Status();
}

void AudioGraph::clearConnections()
{
    _impl->pending.clear();
    _impl->dirty = true;
}

Status AudioGraph::interactions(AudioNodeId node, std::vector<NodeInteraction>& interactions) const
{
    interactions.clear();
    if (!_impl->find(node)) return audioStatus(AudioError::nodeNotFound);
    for (const NodeInteraction& i : _impl->pending)
        if (i.destinationNode == node || (i.kind == NodeInteraction::Kind::connection && i.sourceNode == node))
            interactions.push_back(i);
    return Status();
}

bool AudioGraph::hasPendingChanges() const noexcept { return _impl->dirty; }

Status AudioGraph::update(std::chrono::milliseconds timeout)
{
    Impl& impl = *_impl;
    if (impl.initialized)
        for (Node& node : impl.nodes)
            if (!node.processor->isInitialized())
                if (const Status status = node.processor->initialize(); !status.ok()) return status;
    impl.collect();
    if (!impl.dirty) return Status();
    auto topology = impl.makeTopology();
    const std::uint64_t generation = topology->generation;
    if (!impl.running) {
        impl.applyDirectly(std::move(topology));
        return Status();
    }
    Topology* toPublish = topology.get();
    impl.inFlight.push_back(std::move(topology));
    if (Topology* superseded = impl.published.exchange(toPublish, std::memory_order_acq_rel))
        std::erase_if(impl.inFlight, [superseded](const std::unique_ptr<Topology>& t) { return t.get() == superseded; });
    for (auto& processor : impl.removedSinceUpdate) impl.retired.push_back({generation, std::move(processor)});
    impl.removedSinceUpdate.clear();
    impl.dirty = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (impl.acknowledged.load(std::memory_order_acquire) < generation) {
        if (std::chrono::steady_clock::now() >= deadline) return audioStatus(AudioError::updateTimedOut);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    impl.collect();
    return Status();
}

void AudioGraph::renderCycleStarts(void* context) noexcept
{
    Impl& impl = *static_cast<AudioGraph*>(context)->_impl;
    Topology* topology = impl.published.exchange(nullptr, std::memory_order_acq_rel);
    if (!topology) return;
    Impl::apply(*topology);
    impl.acknowledged.store(topology->generation, std::memory_order_release);
}

OutputProcessor* AudioGraph::outputProcessor() const noexcept
{
    for (const Node& node : _impl->nodes)
        if (auto* output = dynamic_cast<OutputProcessor*>(node.processor.get())) return output;
    return nullptr;
}

Status AudioGraph::open()
{
    _impl->open = true;
    return Status();
}

Status AudioGraph::initialize()
{
    if (!_impl->open) return audioStatus(AudioError::notOpen);
    for (Node& node : _impl->nodes)
        if (const Status status = node.processor->initialize(); !status.ok()) return status;
    _impl->initialized = true;
    _impl->dirty = true;
    return update();
}

Status AudioGraph::start()
{
    if (!_impl->initialized) return audioStatus(AudioError::notInitialized);
    if (_impl->running) return Status();
    OutputProcessor* output = outputProcessor();
    if (!output) return audioStatus(AudioError::nodeNotFound);
    if (const Status status = update(); !status.ok()) return status;
    output->setCycleHook(&AudioGraph::renderCycleStarts, this);
    _impl->running = true;
    if (const Status status = output->start(); !status.ok()) {
        _impl->running = false;
        return status;
    }
    return Status();
}

Status AudioGraph::stop()
{
    if (!_impl->running) return Status();
    if (OutputProcessor* output = outputProcessor()) output->stop();
    _impl->running = false;
    // A change the render thread did not take before it stopped takes effect now.
    if (Topology* untaken = _impl->published.exchange(nullptr, std::memory_order_acq_rel)) {
        Impl::apply(*untaken);
        _impl->acknowledged.store(untaken->generation, std::memory_order_release);
    }
    _impl->collect();
    return Status();
}

Status AudioGraph::uninitialize()
{
    stop();
    for (Node& node : _impl->nodes) node.processor->uninitialize();
    _impl->initialized = false;
    return Status();
}

Status AudioGraph::close()
{
    if (_impl->initialized) return audioStatus(AudioError::cannotDoWhileInitialized);
    _impl->open = false;
    return Status();
}

bool AudioGraph::isOpen() const noexcept { return _impl->open; }
bool AudioGraph::isInitialized() const noexcept { return _impl->initialized; }
bool AudioGraph::isRunning() const noexcept { return _impl->running; }

Status AudioGraph::setMaximumFramesPerSlice(std::uint32_t frames)
{
    Status last;
    for (Node& node : _impl->nodes) last = node.processor->setMaximumFramesPerSlice(frames);
    return last;
}

Status AudioGraph::reset()
{
    Status last;
    for (Node& node : _impl->nodes) last = node.processor->reset();
    return last;
}

Status AudioGraph::addRenderNotification(RenderCallback callback)
{
    OutputProcessor* output = outputProcessor();
    return output ? output->addRenderNotification(callback) : audioStatus(AudioError::nodeNotFound);
}

Status AudioGraph::removeRenderNotification(RenderCallback callback)
{
    OutputProcessor* output = outputProcessor();
    return output ? output->removeRenderNotification(callback) : audioStatus(AudioError::nodeNotFound);
}

float AudioGraph::cpuLoad() const noexcept
{
    const OutputProcessor* output = outputProcessor();
    return output ? output->cpuLoad() : 0.0f;
}

std::string AudioGraph::describe() const
{
    std::ostringstream text;
    text << "AudioGraph: " << _impl->nodes.size() << " nodes" << (_impl->running ? ", running" : "") << '\n';
    for (const Node& node : _impl->nodes)
        text << "  node " << node.id << ": " << node.processor->elementCount(AudioScope::input) << " in, "
             << node.processor->elementCount(AudioScope::output) << " out\n";
    for (const NodeInteraction& i : _impl->pending) {
        if (i.kind == NodeInteraction::Kind::connection)
            text << "  " << i.sourceNode << ':' << i.sourceBus << " -> " << i.destinationNode << ':' << i.destinationBus << '\n';
        else
            text << "  callback -> " << i.destinationNode << ':' << i.destinationBus << '\n';
    }
    return text.str();
}

}  // namespace platform
