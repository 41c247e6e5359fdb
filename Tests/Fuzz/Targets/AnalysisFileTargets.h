#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The files of the analysis store: one track's ".quibMetadata" file as a load reads it.
std::vector<FuzzTarget> analysisFileTargets();

}  // namespace qbfuzz
