/*
 * Keeps one process-wide flag, false until setAvailable stores another value, which isAvailable
 * reads back.
 */
#include "Platform/UI/ForceTouch.h"

namespace platform {

namespace {

bool& reported()
{
    static bool available = false;
    return available;
}

}  // namespace

bool ForceTouch::isAvailable() noexcept { return reported(); }

void ForceTouch::setAvailable(bool available) noexcept { reported() = available; }

}  // namespace platform
