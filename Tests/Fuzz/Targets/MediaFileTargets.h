#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The one-knob effect preset files and the audio readers of every format the players open.
std::vector<FuzzTarget> mediaFileTargets();

}  // namespace qbfuzz
