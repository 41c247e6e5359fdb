#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// A screen's interface file, read and checked before any view is made.
std::vector<FuzzTarget> interfaceFileTargets();

}  // namespace qbfuzz
