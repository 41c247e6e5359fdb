#pragma once
#include "Pellucor/model/KWCSortableMediaGroupPresentation.h"
#include "Pellucor/sources/KWTVideosGroupPresentation.h"
#include "Platform/Foundation/Observation.h"

#include <vector>

/// The music library's videos as rows, sortable by tempo, title, artist, time or key. A sort
/// runs at once on the main thread: these lists are short. Main thread.
class KWTVideosiTunesVideosGroupPresentation : public KWTVideosGroupPresentation, public KWCSortableMediaGroupPresentation {
    QB_OBJECT(KWTVideosiTunesVideosGroupPresentation)
public:
    static inline const platform::Key kSorting{"sorting"};

    ~KWTVideosiTunesVideosGroupPresentation() override;

    /// The group's videos, sorted by the option when one is set.
    void setupContent() override;
    /// While sorting, else as the group.
    bool isLoading() const override;

    bool isSorting() const override { return _sorting; }
    std::vector<platform::Ref<KWCMediaGroupPresentationSortOption>> availableSortOptions() override;
    platform::Ref<KWCMediaGroupPresentationSortOption> sortOption() const override { return _sortOption; }
    /// Follows the new option's direction and sorts by it (none: the group's order).
    void setSortOption(platform::Ref<KWCMediaGroupPresentationSortOption> option) override;
    /// Sorts a copy of the group's videos by the option into `content`, finished on return.
    void applySortOption();

private:
    platform::Ref<KWCMediaGroupPresentationSortOption> _sortOption;
    std::vector<platform::Ref<KWCMediaGroupPresentationSortOption>> _availableSortOptions;
    bool _sorting = false;
    platform::Observation _ascendingObservation;
};
