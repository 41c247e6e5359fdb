#include "Classes/core/QBFinderLikeSorting.h"

#include "Platform/Foundation/Collator.h"

int QBFinderLikeSorting::finderLikeCompare(std::string_view a, std::string_view b) noexcept
{
    // Made once: the locale of a running program does not change.
    static const platform::Collator collator({}, {.ignoreCase = true, .numeric = true, .forcedOrder = true});
    return collator.compare(a, b);
}
