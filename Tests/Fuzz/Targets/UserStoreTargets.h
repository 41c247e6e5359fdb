#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The song settings: "Preset Library.plist" as the program reads it, and its mirror "Cloud
/// Preset Library.plist" as another machine may have left it in the mirror's folder.
std::vector<FuzzTarget> userStoreTargets();

}  // namespace qbfuzz
