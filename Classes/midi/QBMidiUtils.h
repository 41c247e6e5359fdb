#pragma once
#include <string>

/// Small MIDI facts the mapping screens show.
class QBMidiUtils {
public:
    QBMidiUtils() = delete;
    /// "C-1" for note 0, "C4" for 60, "G9" for 127: the pitch name and the octave.
    static std::string nameOfNote(unsigned note);
};
