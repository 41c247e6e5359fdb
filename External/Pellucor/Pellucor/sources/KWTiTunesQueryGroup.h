#pragma once

#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPropertyPredicate.h"

#include <cstdint>
#include <optional>
#include <vector>

/// A group whose media objects are the answer to one music-library query (a grouping type and
/// filter predicates), asked in the background on first demand and asked again 5 s after the
/// last library change once it has loaded. Only the newest query publishes its list; an empty
/// answer is an empty list. Main thread.
class KWTiTunesQueryGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWTiTunesQueryGroup)
public:
    using Predicates = std::optional<std::vector<platform::MediaPropertyPredicate>>;
    /// How long the library must be quiet before a loaded group asks again.
    static constexpr double kReloadDelaySeconds = 5.0;

    KWTiTunesQueryGroup();
    /// Keeps the three and starts following the library's change notification (any sender).
    /// Identifier, name and presentation class are the subclass's.
    KWTiTunesQueryGroup(std::int64_t groupingType, Predicates filterPredicates, const platform::Ref<KWCMediaSource>& source);
    ~KWTiTunesQueryGroup() override;

    /// Starts the query when the group has no list yet and is not loading; the list as it is
    /// (none until the first query ends).
    const std::optional<KWCMediaObjectArray>& mediaObjects() override;
    /// Cancels the running query and starts a new one.
    void executeQuery();
    /// A library change: a loaded group asks again after the delay, counted from the last one.
    void pellucorDidChange(const platform::Notification& notification);

    std::int64_t groupingType() const noexcept { return _groupingType; }
    void setGroupingType(std::int64_t groupingType) { _groupingType = groupingType; }
    const Predicates& filterPredicates() const noexcept { return _filterPredicates; }
    void setFilterPredicates(Predicates predicates) { _filterPredicates = std::move(predicates); }
    platform::Ref<platform::Operation> queryOperation() const { return _queryOperation; }
    void setQueryOperation(platform::Ref<platform::Operation> operation) { _queryOperation = std::move(operation); }
    /// The library asked; the default library when none was set.
    void setMediaLibrary(platform::Ref<platform::MediaLibrary> library) { _library = std::move(library); }

    /// The queue all query groups share, five queries at a time. Any thread.
    static platform::Ref<platform::OperationQueue> queue();

private:
    std::int64_t _groupingType = 0;
    Predicates _filterPredicates;
    platform::Ref<platform::Operation> _queryOperation;
    platform::Ref<platform::MediaLibrary> _library;
    platform::NotificationCenter::Token _changes;
};
