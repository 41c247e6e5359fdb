#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// Stored references to files: the bookmarks that library items, documents and recordings
/// keep in settings and archives.
std::vector<FuzzTarget> bookmarkTargets();

}  // namespace qbfuzz
