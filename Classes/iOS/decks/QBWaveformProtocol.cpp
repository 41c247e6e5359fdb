/*
 * Describes the renderer contract to the platform's class system once, on first use.
 */
#include "Classes/iOS/decks/QBWaveformProtocol.h"

const platform::ClassInfo& QBWaveformProtocol::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBWaveformProtocol>("QBWaveformProtocol", platform::Object::staticClassInfo());
    return info;
}
