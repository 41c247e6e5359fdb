#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// A web-panel announcement: the TXT strings of a DNS answer, read into the panel's pairs.
std::vector<FuzzTarget> webPanelTargets();

}  // namespace qbfuzz
