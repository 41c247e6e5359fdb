#pragma once
#include "Platform/Foundation/Defaults.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <string>

/// Which software ports (other programs' virtual ports) the user let the program drive. A
/// hardware endpoint is always driven; a software port only once the user enabled it by name,
/// so that no program can pose as a controller and get a device, its mapping or a firmware
/// path by naming its port after one. Kept in user defaults under "QBMidiEnabledSoftwarePorts".
/// Main thread.
class QBMidiSoftwarePortSettings {
public:
    static constexpr std::string_view kEnabledSoftwarePortsKey = "QBMidiEnabledSoftwarePorts";

    explicit QBMidiSoftwarePortSettings(platform::Defaults& defaults = platform::Defaults::standard()) : m_defaults(defaults) {}

    /// Whether `endpoint` may get a device (and the beat clock).
    bool mayDrive(const platform::MidiEndpoint& endpoint) const;
    bool isSoftwarePortEnabled(const std::string& displayName) const;
    /// Enables or disables the software port of that name; an empty name changes nothing.
    void setSoftwarePortEnabled(const std::string& displayName, bool enabled);

private:
    platform::Defaults& m_defaults;
};
