#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The files read at start-up: the preferences file, strings tables and the formats they hold,
/// sampler presets, and the effect favourites the settings keep for the effect packs.
std::vector<FuzzTarget> settingsFileTargets();

}  // namespace qbfuzz
