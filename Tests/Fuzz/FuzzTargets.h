#pragma once

#include "Fuzz/FuzzTarget.h"

#include <string_view>
#include <vector>

namespace qbfuzz {

/// Every fuzz target, one per outside input the program reads.
const std::vector<FuzzTarget>& allFuzzTargets();
/// The target called `name`; null when there is none.
const FuzzTarget* fuzzTargetNamed(std::string_view name);

}  // namespace qbfuzz
