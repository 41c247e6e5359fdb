/*
 * Keeps the count of significant events in the standard settings: each event reads the number,
 * adds one and writes it back.
 */
#include "Platform/Services/Pomvelle.h"

#include "Platform/Foundation/Defaults.h"

namespace platform {

void Pomvelle::userDidSignificantEvent(bool)
{
    Defaults& defaults = Defaults::standard();
    defaults.setIntegerForKey(defaults.integerForKey(kSignificantEventCountKey) + 1, kSignificantEventCountKey);
}

std::int64_t Pomvelle::significantEventCount()
{
    return Defaults::standard().integerForKey(kSignificantEventCountKey);
}

}  // namespace platform
