#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Media/PhotoAsset.h"

#include <cstddef>
#include <vector>

namespace platform {

/// How a list of assets became another: the positions removed from the old list and inserted
/// into the new one (an asset whose facts changed counts as both), each ascending, so that
/// removing the first and then inserting the second turns the old list into the new. When the
/// assets both lists hold stand in another order there are no incremental changes: the holder
/// takes the new list whole. A plain value; any thread.
struct PLATFORM_API PhotoLibraryChange {
    std::vector<PhotoAsset> before;
    std::vector<PhotoAsset> after;
    std::vector<std::size_t> removedIndexes;
    std::vector<std::size_t> insertedIndexes;
    bool hasIncrementalChanges = true;

    /// The change from `before` to `after`, assets matched by local identifier.
    static PhotoLibraryChange between(std::vector<PhotoAsset> before, std::vector<PhotoAsset> after);
    /// Whether anything was removed or inserted, or the order changed.
    bool hasChanges() const noexcept { return !hasIncrementalChanges || !removedIndexes.empty() || !insertedIndexes.empty(); }
};

}  // namespace platform
