#pragma once
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Platform/Foundation/Observation.h"

class VQMediaSourceViewController;

/// The play queue inside the library: one row per queued track in queue order, read from the
/// host's queue (VQMediaQueueDataSource) and following its "tracks" changes. A tapped row loads
/// on a deck and the host plays on from the row after it; Edit shows Delete on each row, a grip
/// that drags the row to another place, and Clear; a row swiped to the left enters that edit
/// mode until the next press on the list (or a Delete, or Done); an empty queue shows its
/// placeholder. The rows take no queue swipes and offer no queue actions in their menu. A
/// hardware controller walks the rows and loads the highlighted track; its Back closes the
/// library where the queue fills it (a narrow library, or a wide one standing upright). Main
/// thread.
class VQMediaQueueViewController : public VQMediaTrackContainerViewController {
    QB_OBJECT(VQMediaQueueViewController)
public:
    VQMediaQueueViewController();
    /// The same as `make` followed by `setDataSource(source)`.
    explicit VQMediaQueueViewController(platform::Ref<platform::Object> source);
    ~VQMediaQueueViewController() override;

    const platform::Ref<platform::Object>& dataSource() const noexcept { return _dataSource; }
    /// Observes the new source's "tracks" (the old one's no more) and reloads a loaded table.
    void setDataSource(platform::Ref<platform::Object> source);
    bool ignoreDataSourceUpdates() const noexcept { return _ignoreUpdates; }
    void setIgnoreDataSourceUpdates(bool ignore) noexcept { _ignoreUpdates = ignore; }
    void setSourceViewController(VQMediaSourceViewController* source);

    platform::ValueArray tracks() override;
    void updateNavigationButtons() override;
    /// Empties the queue and leaves edit mode.
    void clear() override;
    /// Moves a queue entry as a dragged row does; the queue's own notice of it is not applied.
    void moveRow(std::size_t from, std::size_t to);

    // A hardware controller's browsing of the queue.
    void externalControlDown() override;
    void externalControlUp() override;
    /// Loads the highlighted track's library object (the row flashes first).
    void externalControlSelect() override;
    /// Closes the library from the queue's own first screen while the library is narrow, or wide
    /// in a window taller than wide; elsewhere nothing.
    void externalControlBack() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void notifyDelegateTrackWasSelectedAtIndex(const platform::Ref<platform::Object>& track, std::uint64_t index) override;
    void commitDeleteAtIndex(std::size_t index) override;
    bool showsInQueueMarks() const override { return false; }
    bool canMoveRows() const override { return true; }
    void moveRowAtIndex(std::size_t from, std::size_t to) override { moveRow(from, to); }
    platform::Ref<VQMediaTrackCell> makeTrackCell() override;

public:
    // A swipe over a row enters edit mode; the end of the swipe's editing leaves it.
    bool canSwipeToEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void willBeginEditingRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didEndEditingRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void queueDidChange(const platform::Change& change);
    void updatePlaceholder(bool animated);

    platform::Ref<platform::Object> _dataSource;
    platform::Observation _tracksObservation;
    platform::Weak<VQMediaSourceViewController> _sourceViewController;
    bool _ignoreUpdates = false;
};
