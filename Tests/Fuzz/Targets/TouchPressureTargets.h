#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// The pressures a touch screen or a pen reports, read by the pressure recogniser.
std::vector<FuzzTarget> touchPressureTargets();

}  // namespace qbfuzz
