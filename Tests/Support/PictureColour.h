#pragma once
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"

namespace qbtest {

/// Whether `button`'s picture is drawn in `colour`: it has opaque pixels, and every one of
/// them is of that colour (within 3 of 255 a channel).
bool pictureIsIn(const platform::Button& button, const platform::Color& colour);

}  // namespace qbtest
