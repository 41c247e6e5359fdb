#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The files of the analysis store: one track's ".quibMetadata" file as a load reads it, and
/// the tempo and key cache of the library lists ("Cached Data.plist").
std::vector<FuzzTarget> analysisFileTargets();

}  // namespace qbfuzz
