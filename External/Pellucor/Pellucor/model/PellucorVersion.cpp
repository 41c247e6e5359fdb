/*
 * Gives the version as a string literal, so callers never free it.
 */
#include "Pellucor/model/PellucorVersion.h"

namespace pellucor {

const char* frameworkVersion() noexcept { return "0.1"; }

}  // namespace pellucor
