/*
 * Decides whether an endpoint may be driven, from a list of port names in user defaults that is
 * read afresh on each question.
 */
#include "Classes/midi/QBMidiSoftwarePortSettings.h"

#include <algorithm>

bool QBMidiSoftwarePortSettings::mayDrive(const platform::MidiEndpoint& endpoint) const
{
    return !endpoint.isSoftwarePort() || isSoftwarePortEnabled(endpoint.displayName());
}

bool QBMidiSoftwarePortSettings::isSoftwarePortEnabled(const std::string& displayName) const
{
    if (displayName.empty()) return false;
    const platform::ValueArray names = m_defaults.arrayForKey(kEnabledSoftwarePortsKey);
    return std::ranges::any_of(names, [&](const platform::Value& name) { return name.isString() && name.asString() == displayName; });
}

void QBMidiSoftwarePortSettings::setSoftwarePortEnabled(const std::string& displayName, bool enabled)
{
    // Returning when the state already fits keeps a name from being added twice and spares a write
    // to the defaults.
    if (displayName.empty() || isSoftwarePortEnabled(displayName) == enabled) return;
    platform::ValueArray names = m_defaults.arrayForKey(kEnabledSoftwarePortsKey);
    // Disabling removes every entry equal to the name, while entries of other types stay in the
    // list.
    if (enabled) names.emplace_back(displayName);
    else std::erase_if(names, [&](const platform::Value& name) { return name.isString() && name.asString() == displayName; });
    m_defaults.setObjectForKey(platform::Value(std::move(names)), kEnabledSoftwarePortsKey);
}
