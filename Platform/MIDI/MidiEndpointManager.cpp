/*
 * Keeps one endpoint object per backend id and reconciles these objects with what the backend
 * lists. A set-up change arrives on the backend's thread, is queued to the main thread and ends in
 * a rescan, which updates known endpoints, adds new ones, marks absent ones offline and posts the
 * notification. Packets take a shorter path: the source is looked up in the id map and the
 * delivery runs on the calling thread. Both threads use that map, so a mutex guards it; the two
 * sorted lists belong to the main thread.
 */
#include "Platform/MIDI/MidiEndpointManager.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/MIDI/AlsaSequencerBackend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

Ref<MidiEndpointManager>& sharedMidiEndpointManagerSlot()
{
    static Ref<MidiEndpointManager> manager;
    return manager;
}

void sortByDisplayName(std::vector<Ref<MidiEndpoint>>& endpoints)
{
    // Stable, so ports with the same display name keep their relative order from one rescan to the
    // next.
    std::ranges::stable_sort(endpoints, [](const Ref<MidiEndpoint>& a, const Ref<MidiEndpoint>& b) { return a->displayName() < b->displayName(); });
}

}  // namespace

const ClassInfo& MidiEndpointManager::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<MidiEndpointManager>("MidiEndpointManager", Object::staticClassInfo());
    return info;
}

MidiEndpointManager& MidiEndpointManager::sharedManager()
{
    Ref<MidiEndpointManager>& manager = sharedMidiEndpointManagerSlot();
    if (!manager) {
        manager = make<MidiEndpointManager>(std::make_shared<AlsaSequencerBackend>("quib"));
        // The sequencer's status is an errno value: said in words, as the other start-up lines are,
        // and once: a manager made again after a test dropped its own has nothing new to say.
        static bool said = false;
        // A manager whose start failed stays in the slot, so later calls return it without another
        // attempt. The flag is exchanged only after a failure, since && stops at a good status.
        if (const Status status = manager->start(); !status.ok() && !std::exchange(said, true))
            log("MIDI is not available: the ALSA sequencer cannot be opened (%@)", std::string(std::strerror(status.code())));
    }
    return *manager;
}

void MidiEndpointManager::setSharedManager(Ref<MidiEndpointManager> manager)
{
    sharedMidiEndpointManagerSlot() = std::move(manager);
}

MidiEndpointManager::MidiEndpointManager(std::shared_ptr<MidiBackend> backend) : _backend(std::move(backend)) {}

MidiEndpointManager::~MidiEndpointManager()
{
    // Endpoints share ownership of the backend, so it can outlive this manager; it is stopped
    // before the map and lists that its callbacks use are destroyed.
    _backend->stop();
}

Status MidiEndpointManager::start()
{
    const Status status = _backend->start(*this);
    if (status.ok()) rescan();
    return status;
}

void MidiEndpointManager::rescan()
{
    const std::vector<MidiEndpointDescription> listed = _backend->endpoints();
    std::vector<MidiEndpointId> present;
    {
        // Covers the map changes only: the sorting and the notification come after the release, so
        // observers do not hold up packet lookup.
        const std::lock_guard lock(_byIdMutex);
        for (const MidiEndpointDescription& description : listed) {
            present.push_back(description.id);
            if (const auto found = _byId.find(description.id); found != _byId.end()) {
                // The object for a known id is reused, so its receivers stay attached when a port
                // returns.
                found->second->updateDescription(description);
                found->second->setOnline(true);
                continue;
            }
            auto endpoint = make<MidiEndpoint>(_backend, description);
            (endpoint->isSource() ? _sources : _destinations).push_back(endpoint);
            _byId.emplace(description.id, std::move(endpoint));
        }
    }
    for (auto* list : {&_sources, &_destinations}) {
        // With ids 1, 2 and 3 known and only 1 and 3 listed, 2 stays in its list and goes offline.
        for (const Ref<MidiEndpoint>& endpoint : *list)
            if (std::ranges::find(present, endpoint->endpointId()) == present.end()) endpoint->setOnline(false);
        sortByDisplayName(*list);
    }
    NotificationCenter::defaultCenter().post(kSetupChangedNotification, this);
}

Status MidiEndpointManager::restart()
{
    return _backend->restart();
}

void MidiEndpointManager::midiSetupChanged()
{
    // The backend's thread: the lists change only on the main thread.
    DispatchQueue::main().async([weak = Weak<MidiEndpointManager>(this)] {
        // The manager may be gone by the time the block runs; the weak reference then yields null
        // and nothing happens.
        if (const Ref<MidiEndpointManager> manager = weak.lock()) manager->rescan();
    });
}

void MidiEndpointManager::midiPacketsReceived(MidiEndpointId source, std::span<const MidiPacketView> packets)
{
    Ref<MidiEndpoint> endpoint;
    {
        // The reference is copied under the lock and used after it, so a slow receiver does not
        // block a rescan on the map.
        const std::lock_guard lock(_byIdMutex);
        if (const auto found = _byId.find(source); found != _byId.end()) endpoint = found->second;
    }
    // A source that appeared since the last listing has no receiver yet.
    if (endpoint) endpoint->deliver(packets);
}

}  // namespace platform
