/*
 * Moves packets both ways between the backend and the program: outgoing ones go to the backend
 * under the endpoint's id, incoming ones to the registered receivers. The receiver list is used
 * from more than one thread, so a mutex guards its changes and is held throughout a delivery.
 */
#include "Platform/MIDI/MidiEndpoint.h"

#include <algorithm>
#include <cerrno>

namespace platform {

const ClassInfo& MidiEndpoint::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<MidiEndpoint>("MidiEndpoint", Object::staticClassInfo());
    return info;
}

MidiEndpoint::MidiEndpoint(std::shared_ptr<MidiBackend> backend, MidiEndpointDescription description)
    : _backend(std::move(backend)), _description(std::move(description))
{
}

void MidiEndpoint::addReceiver(MidiEndpointReceiver& receiver)
{
    const std::lock_guard lock(_receiversMutex);
    // A receiver added twice is kept once, so it gets each delivery a single time.
    if (std::ranges::find(_receivers, &receiver) == _receivers.end()) _receivers.push_back(&receiver);
}

void MidiEndpoint::removeReceiver(MidiEndpointReceiver& receiver)
{
    const std::lock_guard lock(_receiversMutex);
    std::erase(_receivers, &receiver);
}

Status MidiEndpoint::send(std::span<const MidiPacketView> packets) const
{
    if (isSource() || !_backend) return Status(EINVAL);
    if (!isOnline()) return Status(ENODEV);
    return _backend->send(_description.id, packets);
}

Status MidiEndpoint::send(std::span<const std::uint8_t> bytes, std::uint64_t timeStamp) const
{
    const MidiPacketView packet{timeStamp, bytes};
    return send(std::span(&packet, 1));
}

void MidiEndpoint::deliver(std::span<const MidiPacketView> packets)
{
    // The mutex is not recursive: a receiver must not add or remove receivers of this endpoint
    // from inside its callback.
    const std::lock_guard lock(_receiversMutex);
    for (MidiEndpointReceiver* receiver : _receivers) receiver->midiEndpointReceived(*this, packets);
}

}  // namespace platform
