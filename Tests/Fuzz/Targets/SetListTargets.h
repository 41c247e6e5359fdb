#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The user's stored lists: the play queue's "Queue.plist", the history's "Index.plist" and
/// its session files.
std::vector<FuzzTarget> setListTargets();

}  // namespace qbfuzz
