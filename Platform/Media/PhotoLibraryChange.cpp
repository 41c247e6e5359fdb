/*
 * Compares two lists by looking up each old asset's identifier in the new list and marking the new
 * positions that are kept; whatever stays unmarked was inserted. From A B C to A C D, removed is
 * {1} and inserted is {2}.
 */
#include "Platform/Media/PhotoLibraryChange.h"

#include <string>
#include <unordered_map>

namespace platform {

PhotoLibraryChange PhotoLibraryChange::between(std::vector<PhotoAsset> before, std::vector<PhotoAsset> after)
{
    PhotoLibraryChange change;
    std::unordered_map<std::string, std::size_t> afterPositions;
    for (std::size_t i = 0; i < after.size(); ++i) afterPositions.emplace(after[i].localIdentifier, i);
    std::vector<bool> kept(after.size(), false);
    std::size_t lastKept = 0;
    bool first = true;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto found = afterPositions.find(before[i].localIdentifier);
        // A changed asset is removed here and, as its new position stays unmarked, inserted below.
        if (found == afterPositions.end() || !(after[found->second] == before[i])) {
            change.removedIndexes.push_back(i);
            continue;
        }
        // The assets both lists keep must keep their order, or positions say nothing.
        if (!first && found->second < lastKept) change.hasIncrementalChanges = false;
        first = false;
        // From A B to B A, A sets this to 1; B is then found at 0, which ends incremental changes.
        lastKept = found->second;
        kept[found->second] = true;
    }
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!kept[i]) change.insertedIndexes.push_back(i);
    if (!change.hasIncrementalChanges) {
        change.removedIndexes.clear();
        change.insertedIndexes.clear();
    }
    // Moved only now, as the loops above read both lists.
    change.before = std::move(before);
    change.after = std::move(after);
    return change;
}

}  // namespace platform
