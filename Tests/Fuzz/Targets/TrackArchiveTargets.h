#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// Stored track archives, as the queue, the history and the recent documents keep them: a
/// property list whose dictionaries become tracks, "Archived Object" data included.
std::vector<FuzzTarget> trackArchiveTargets();

}  // namespace qbfuzz
