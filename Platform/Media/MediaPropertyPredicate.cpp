/*
 * Tests one item against one condition: media types by shared bits, `contains` on folded text,
 * everything else by equality.
 */
#include "Platform/Media/MediaPropertyPredicate.h"

#include "Platform/Foundation/Predicate.h"
#include "Platform/Media/MediaItem.h"

namespace platform {

bool MediaPropertyPredicate::matches(const MediaItem& item) const
{
    if (Key(property) == MediaItem::kPropertyMediaType) return (item.mediaType() & value.toUInt64()) != 0;
    const Value found = item.valueForProperty(property);
    if (comparison == Comparison::contains) {
        if (!found.isString() || !value.isString()) return false;
        return Predicate::foldedForComparison(found.asString()).find(Predicate::foldedForComparison(value.asString())) != std::string::npos;
    }
    // Compared as doubles, so an integer 3 equals 3.0 whatever number kind each side holds.
    if (found.isNumber() && value.isNumber()) return found.toDouble() == value.toDouble();
    if (value.kind() == ValueKind::boolean && found.kind() == ValueKind::boolean) return found.toBool() == value.toBool();
    return found == value;
}

}  // namespace platform
