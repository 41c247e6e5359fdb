#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// What the music library's index reads from outside: the tags of the files it indexes and an
/// index file found on disk.
std::vector<FuzzTarget> musicLibraryTargets();

}  // namespace qbfuzz
