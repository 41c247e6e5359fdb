/*
 * Holds the one lookup that turns deck numbers into command nodes for the whole program, and
 * answers null while it is empty.
 */
#include "Classes/midi/QBMidiDeckCommands.h"

namespace {

QBMidiDeckCommands::Lookup& installed()
{
    static QBMidiDeckCommands::Lookup lookup;
    return lookup;
}

}  // namespace

void QBMidiDeckCommands::setApplicationLookup(Lookup lookup)
{
    installed() = std::move(lookup);
}

QBMidiDeckCommands* QBMidiDeckCommands::applicationTurntableNumber(std::int32_t turntableNumber)
{
    const Lookup& lookup = installed();
    return lookup ? lookup(turntableNumber) : nullptr;
}
