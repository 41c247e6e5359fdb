#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// Reports from a HID controller, read through a definition's input elements.
std::vector<FuzzTarget> hidTargets();

}  // namespace qbfuzz
