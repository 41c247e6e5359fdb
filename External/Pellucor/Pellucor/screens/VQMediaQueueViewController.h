#pragma once
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Button.h"

class VQMediaSourceSwitchPresenter;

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
    /// Whether the library fills the screen and the queue stands as a tab of its own (not in
    /// the source's drawer).
    bool isHostedFullScreen() const;
    /// Edit mode: Clear at the left, Done at the right. Else, left: Cancel (a tablet only when
    /// hosted full screen; a phone also outside the More list), then, in a popover library or
    /// hosted full screen and outside the More list, the source switch (several sources
    /// offered), the display mode (tablet; regular width or popover) and the theme (a compact
    /// width puts it at the right, after Edit, unless the preview mode stands there); right:
    /// Edit while tracks are queued, and the preview mode while pre-cueing is on.
    void updateNavigationButtons() override;
    /// The chooser of the library's sources over the source button.
    void switchSource();
    const platform::Ref<VQMediaSourceSwitchPresenter>& sourceSwitcher() const noexcept { return _switcher; }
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
    /// The theme switch moves between the bar's sides with the width class, and the rows'
    /// styles with the layout.
    void viewDidLayoutSubviews() override;
    /// The full-screen layout: a tablet at a regular width in a window lying wider than tall
    /// (where the queue stands in the library's drawer).
    bool isFullScreenLayout();
    /// The rows' styles and the ground of the layout now: the source's queue full-screen sets on
    /// the look's full-screen queue ground, else its table sets on the look's ground; the rows
    /// are shown anew.
    void updateThemeStyles();
    void themeDidChange() override;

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
    platform::Ref<VQMediaSourceSwitchPresenter> _switcher;
    platform::Ref<platform::Button> _sourceButton;
    /// Whether the bar was last built for a compact width.
    std::optional<bool> _barCompact;
    /// Whether the styles were last chosen for the full-screen layout.
    std::optional<bool> _styledFullScreen;
    bool _ignoreUpdates = false;
};
