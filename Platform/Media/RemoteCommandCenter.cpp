/*
 * Holds one handler and one optional availability check per command, in an array indexed by the
 * command's enum value.
 */
#include "Platform/Media/RemoteCommandCenter.h"

namespace platform {

RemoteCommandCenter& RemoteCommandCenter::shared()
{
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static auto* center = new RemoteCommandCenter();
    return *center;
}

void RemoteCommandCenter::setHandler(RemoteCommand command, Handler handler, Availability available)
{
    _entries[static_cast<std::size_t>(command)] = {std::move(handler), std::move(available)};
}

// Does not ask for availability: the handler itself must refuse a command it cannot take.
RemoteCommandStatus RemoteCommandCenter::send(const RemoteCommandEvent& event) const
{
    const Entry& entry = _entries[static_cast<std::size_t>(event.command)];
    return entry.handler ? entry.handler(event) : RemoteCommandStatus::noActionableNowPlayingItem;
}

bool RemoteCommandCenter::isAvailable(RemoteCommand command) const
{
    const Entry& entry = _entries[static_cast<std::size_t>(command)];
    return entry.handler && (!entry.available || entry.available());
}

}  // namespace platform
