#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// A web-panel announcement (the TXT strings of a DNS answer, read into the panel's pairs), a
/// web message's property list and the name a message server redirects to, and the kernel's
/// routing tables that say whether the network can be reached.
std::vector<FuzzTarget> webPanelTargets();

}  // namespace qbfuzz
