/*
 * Keeps a list of endpoints, a log of sent packets and at most one client in memory, so MIDI
 * traffic can be played without a system service. One mutex guards the endpoints, the log and the
 * restart count, the other the client pointer, and no method holds both at once. Changes are
 * finished under the first before the client is told under the second.
 */
#include "Platform/MIDI/LoopbackMidiBackend.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

MidiEndpointId LoopbackMidiBackend::addEndpoint(MidiEndpointDescription description)
{
    MidiEndpointId id = 0;
    {
        const std::lock_guard lock(_mutex);
        // Ids count up from 1 and are not reused, so an id kept after removal matches nothing.
        id = _nextId++;
        description.id = id;
        _endpoints.push_back(std::move(description));
    }
    // With the list unlocked again, the client may call `endpoints` or `send` from its callback.
    announce();
    return id;
}

void LoopbackMidiBackend::removeEndpoint(MidiEndpointId id)
{
    {
        const std::lock_guard lock(_mutex);
        const auto found = std::ranges::find(_endpoints, id, &MidiEndpointDescription::id);
        if (found == _endpoints.end()) return;
        _endpoints.erase(found);
    }
    announce();
}

bool LoopbackMidiBackend::receive(MidiEndpointId source, std::span<const MidiPacketView> packets)
{
    {
        const std::lock_guard lock(_mutex);
        const auto found = std::ranges::find(_endpoints, source, &MidiEndpointDescription::id);
        if (found == _endpoints.end() || found->direction != MidiEndpointDirection::source) return false;
    }
    const std::lock_guard lock(_clientMutex);
    if (!_client) return false;
    _client->midiPacketsReceived(source, packets);
    return true;
}

bool LoopbackMidiBackend::receive(MidiEndpointId source, std::vector<std::uint8_t> bytes, std::uint64_t timeStamp)
{
    // The packet only views `bytes`, which lives until the client's call returns.
    const MidiPacketView packet{timeStamp, bytes};
    return receive(source, std::span(&packet, 1));
}

std::vector<LoopbackMidiBackend::SentPacket> LoopbackMidiBackend::takeSent()
{
    const std::lock_guard lock(_mutex);
    return std::exchange(_sent, {});
}

int LoopbackMidiBackend::restartCount() const
{
    const std::lock_guard lock(_mutex);
    return _restarts;
}

Status LoopbackMidiBackend::start(MidiBackendClient& client)
{
    const std::lock_guard lock(_clientMutex);
    // Endpoints added before this are not announced; the client finds them through `endpoints`.
    _client = &client;
    return {};
}

void LoopbackMidiBackend::stop()
{
    const std::lock_guard lock(_clientMutex);
    _client = nullptr;
}

std::vector<MidiEndpointDescription> LoopbackMidiBackend::endpoints() const
{
    const std::lock_guard lock(_mutex);
    return _endpoints;
}

Status LoopbackMidiBackend::send(MidiEndpointId destination, std::span<const MidiPacketView> packets)
{
    const std::lock_guard lock(_mutex);
    const auto found = std::ranges::find(_endpoints, destination, &MidiEndpointDescription::id);
    if (found == _endpoints.end() || found->direction != MidiEndpointDirection::destination) return Status(ENODEV);
    // The views do not own their bytes, so the log takes copies.
    for (const MidiPacketView& packet : packets)
        _sent.push_back({destination, packet.timeStamp, {packet.bytes.begin(), packet.bytes.end()}});
    return {};
}

Status LoopbackMidiBackend::restart()
{
    {
        const std::lock_guard lock(_mutex);
        ++_restarts;
    }
    announce();
    return {};
}

void LoopbackMidiBackend::announce()
{
    // Held through the call and not recursive, so the client must not call back into anything that
    // takes it, such as `stop` or `receive`.
    const std::lock_guard lock(_clientMutex);
    if (_client) _client->midiSetupChanged();
}

}  // namespace platform
