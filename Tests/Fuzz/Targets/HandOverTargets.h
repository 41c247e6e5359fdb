#pragma once

#include "Fuzz/FuzzTarget.h"

#include <vector>

namespace qbfuzz {

/// What another process hands the program: the command line's words and the URIs of a later
/// instance's Open call, of which only file URLs of existing regular files may be opened, and
/// the URIs the desktop's file dialog answers, of which only local files of the kinds asked for
/// are taken.
std::vector<FuzzTarget> handOverTargets();

}  // namespace qbfuzz
