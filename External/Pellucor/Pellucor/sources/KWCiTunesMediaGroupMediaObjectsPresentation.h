#pragma once

#include "Pellucor/model/KWCFilterableMediaGroupPresentation.h"
#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWCSortableMediaGroupPresentation.h"
#include "Pellucor/model/KWCUserInterfaceOptionsMediaGroupPresentation.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/OperationQueue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// The music-library lists' view-model of a group's media objects: filtered by a predicate,
/// sorted in the background by one of nineteen options, sorted again when the direction, the
/// key-ordering setting or (0.2 s after a burst of changes) an object's attributes change, with
/// a "%d Songs" status text. While a sort runs `content` is none and `loading` is yes; only the
/// newest sort publishes. The values a sort compares are read on the main thread before it
/// starts, so the sort queue reads nothing a media object keeps for the main thread. Main
/// thread.
class KWCiTunesMediaGroupMediaObjectsPresentation : public KWCMediaGroupMediaObjectsPresentation,
                                                    public KWCUserInterfaceOptionsMediaGroupPresentation,
                                                    public KWCSortableMediaGroupPresentation,
                                                    public KWCFilterableMediaGroupPresentation {
    QB_OBJECT(KWCiTunesMediaGroupMediaObjectsPresentation)
public:
    static inline const platform::Key kSorting{"sorting"};
    /// The delay that gathers a burst of attribute changes into one new set-up.
    static constexpr double kAttributeChangeDelaySeconds = 0.2;

    KWCiTunesMediaGroupMediaObjectsPresentation();
    ~KWCiTunesMediaGroupMediaObjectsPresentation() override;
    /// Attaches the group (the base's set-up), then follows attribute changes and the
    /// key-ordering setting.
    void initWithMediaGroup(const platform::Ref<KWCMediaGroup>& group) override;

    void setupContent() override;
    bool isLoading() const override;

    // Sorting.
    bool isSorting() const override { return _sorting; }
    std::vector<platform::Ref<KWCMediaGroupPresentationSortOption>> availableSortOptions() override;
    platform::Ref<KWCMediaGroupPresentationSortOption> sortOption() const override { return _sortOption; }
    void setSortOption(platform::Ref<KWCMediaGroupPresentationSortOption> option) override;
    /// Sorts `objects` with the current option into `content`.
    void applySortOption(const KWCMediaObjectArray& objects);
    platform::Ref<platform::Operation> sortOperation() const;

    // Filtering.
    std::vector<std::string> filterableMediaObjectAttributes() const override;
    const std::optional<platform::Predicate>& filterPredicate() const override { return _filterPredicate; }
    /// A different predicate object sets the content up again; the same one does nothing.
    void setFilterPredicate(std::optional<platform::Predicate> predicate) override;
    /// The group's objects after the filter, in the group's order.
    const KWCMediaObjectArray& mediaObjects() const noexcept { return _mediaObjects; }

    // Interface options.
    std::vector<std::int64_t> enabledUserInterfaceOptions() const override { return {}; }
    std::string userInterfaceStatusString() const override;

    void mediaObjectAttributesDidChange(const platform::Notification& notification);

    /// The queue all these presentations sort on. Any thread.
    static platform::Ref<platform::OperationQueue> queue();

private:
    void setSorting(bool sorting);
    void observeSortOption();

    KWCMediaObjectArray _mediaObjects;
    std::optional<platform::Predicate> _filterPredicate;
    platform::Ref<KWCMediaGroupPresentationSortOption> _sortOption;
    std::vector<platform::Ref<KWCMediaGroupPresentationSortOption>> _availableSortOptions;
    bool _sorting = false;
    /// Counts the set-ups and sorts; a sort publishes only while it is still the newest, which
    /// a cancel cannot say once the sort has handed its result over.
    std::uint64_t _contentGeneration = 0;
    mutable std::mutex _operationLock;  // guards _sortOperation
    platform::Ref<platform::Operation> _sortOperation;
    platform::Observation _ascendingObservation;
    platform::Observation _keyOrderObservation;
    platform::NotificationCenter::Token _attributeChanges;
};
