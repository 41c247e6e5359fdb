#pragma once
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"

#include <vector>

/// A presentation whose rows can be sorted by one of its options; setting an option re-sorts
/// `content` (perhaps in the background, `isSorting` meanwhile), none restores the group's
/// own order. Main thread.
class KWCSortableMediaGroupPresentation {
public:
    virtual ~KWCSortableMediaGroupPresentation() = default;
    virtual bool isSorting() const = 0;
    virtual std::vector<platform::Ref<KWCMediaGroupPresentationSortOption>> availableSortOptions() = 0;
    virtual platform::Ref<KWCMediaGroupPresentationSortOption> sortOption() const = 0;
    virtual void setSortOption(platform::Ref<KWCMediaGroupPresentationSortOption> option) = 0;
};
