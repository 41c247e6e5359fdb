/*
 * Turns a note number into text: for 61, 61 % 12 picks "C#" and 61 / 12 - 1 gives 4.
 */
#include "Classes/midi/QBMidiUtils.h"

#include <array>

std::string QBMidiUtils::nameOfNote(unsigned note)
{
    static constexpr std::array<const char*, 12> kPitches = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The cast comes before the subtraction, as an unsigned 0 - 1 would wrap for notes below 12.
    return std::string(kPitches[note % 12]) + std::to_string(static_cast<int>(note / 12) - 1);
}
