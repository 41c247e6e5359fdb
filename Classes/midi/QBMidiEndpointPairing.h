#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <functional>
#include <string>
#include <vector>

/// Which destination belongs to a controller's source, as the registry pairs them when it
/// makes a device: endpoints of one hardware device belong together; endpoints of no device
/// (software ports) pair by name: the same name, or a shared beginning or end of at least
/// four characters ("Foo DJ MIDI In" and "Foo DJ MIDI Out" make "Foo DJ MIDI"). A source
/// with a device never pairs with one without. Main thread.
struct QBMidiEndpointPairing {
    /// The destination, or null when none belongs to the source.
    platform::Ref<platform::MidiEndpoint> destination;
    /// The device's name from a shared beginning or end; empty when the names give none.
    std::string displayName;

    /// The first destination in `destinations` (sorted by name) that is not `source`, not
    /// used by a device already (`isUsed`) and belongs to `source`.
    static QBMidiEndpointPairing forSource(const platform::MidiEndpoint& source,
                                           const std::vector<platform::Ref<platform::MidiEndpoint>>& destinations,
                                           const std::function<bool(const platform::MidiEndpoint&)>& isUsed);
};
