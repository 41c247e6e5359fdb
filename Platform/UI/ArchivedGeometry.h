#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/Point.h"

#include <optional>

namespace platform {

/// Points, edge insets and index paths as the property-list values a saved state holds: a
/// point as {"x", "y"}, insets as {"top", "left", "bottom", "right"}, an index path as the
/// array [section, row]. Reading answers none for a value of any other shape, for coordinates
/// that are not finite numbers and for negative index-path parts. Any thread.
class PLATFORM_API ArchivedGeometry {
public:
    static Value valueOfPoint(Point point);
    static std::optional<Point> pointOfValue(const Value& value);
    static Value valueOfInsets(const EdgeInsets& insets);
    static std::optional<EdgeInsets> insetsOfValue(const Value& value);
    static Value valueOfIndexPath(const IndexPath& indexPath);
    static std::optional<IndexPath> indexPathOfValue(const Value& value);
};

}  // namespace platform
