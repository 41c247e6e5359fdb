#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// What MIDI controllers and mapping files hand the program: byte streams from a source,
/// cut into packets, and the conditions that mapping entries carry.
std::vector<FuzzTarget> midiTargets();

}  // namespace qbfuzz
