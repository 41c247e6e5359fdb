#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// Answers of the streaming service's web API, decoded (a property list stands for the JSON
/// the transport decodes): every request of a playlists and a tracks load gets the same page.
std::vector<FuzzTarget> streamingTargets();

}  // namespace qbfuzz
