#pragma once
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

class VQMediaPeekPresenter;
class VQMediaTrackCell;
class VQTScrubbingGestureRecognizer;

/// The base of the screens that list the host's tracks (the queue, a history session): one
/// section of 58-point track rows, a tapped row handed to the host, the rows' preview button
/// opening the preview bar over the row, queue marks from the host's queue, and an edit mode
/// whose rows carry a Delete button. The rows show artwork as the cover-artwork setting says,
/// following it while the list is on screen, and a hardware controller's highlight. On a touch
/// screen that tells how hard it is pressed, a press slid sideways anywhere in the window scrubs
/// the preview while the screen is shown. Subclasses give the tracks and decide what a chosen or
/// deleted row does. Main thread.
class VQMediaTrackContainerViewController : public VQMediaSectionViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate,
                                            public platform::TableViewEditingDataSource,
                                            public VQMediaObjectCellDelegate,
                                            public VQPellucorExternalControl {
    QB_OBJECT(VQMediaTrackContainerViewController)
public:
    static constexpr double kRowHeight = 58.0;
    static inline const std::string kTrackCellIdentifier = "VQMediaTrackCell";
    /// The setting that shows the rows' artwork.
    static constexpr std::string_view kShowSongCoverArtworkKey = "VQMediaShowSongCoverArtwork";

    VQMediaTrackContainerViewController();
    ~VQMediaTrackContainerViewController() override;

    const platform::Ref<platform::TableView>& tableView() const noexcept { return _tableView; }
    /// The same table, as the editable table it is.
    platform::EditableTableView& editableTableView() const { return static_cast<platform::EditableTableView&>(*_tableView); }
    /// The listed tracks (KWTrack objects), in order.
    virtual platform::ValueArray tracks() { return {}; }

    bool isEditing() const noexcept { return _editing; }
    /// Shows or hides the rows' Delete buttons and rebuilds the bar items.
    virtual void setEditing(bool editing, bool animated);
    /// The bar items for the current mode.
    void updateNavigationButtons() override {}
    /// After each layout pass of the screen's view.
    void viewDidLayoutSubviews() override { VQMediaSectionViewController::viewDidLayoutSubviews(); }
    /// Edit → Done and back (entering at once, leaving animated).
    void edit();
    /// Empties the list and leaves editing; a list that can be emptied overrides it.
    virtual void clear() { setEditing(false, true); }
    /// "edit:" and "clear:" from the bar's items.
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

    /// Loads a preview of `track` into the shared player and shows the preview bar over `anchor`.
    void previewTrack(const platform::Ref<platform::Object>& track, platform::View& anchor, bool playWhenLoaded);

    /// The window's scrub recogniser of the rows' peek, made while the pointer can peek; else null.
    const platform::Ref<VQTScrubbingGestureRecognizer>& scrubbingGestureRecognizer() const noexcept;
    /// The theme styles given to every row and to its details view; none keeps the row's own.
    const std::string& tableCellViewThemeStyleName() const noexcept { return _cellStyle; }
    void setTableCellViewThemeStyleName(std::string name) { _cellStyle = std::move(name); }
    const std::string& tableCellDetailsViewThemeStyleName() const noexcept { return _detailsStyle; }
    void setTableCellDetailsViewThemeStyleName(std::string name) { _detailsStyle = std::move(name); }

    // A hardware controller's browsing: the highlighted row, if any.
    const std::optional<platform::IndexPath>& externalControlIndexPathForHighlightedRow() const noexcept { return _highlighted; }
    void setExternalControlIndexPathForHighlightedRow(std::optional<platform::IndexPath> row);
    /// Down and Up stop the preview here; the lists that browse by row replace them.
    void externalControlDown() override;
    void externalControlUp() override;
    /// Nothing here; the lists that load or go back replace them.
    void externalControlBack() override {}
    void externalControlSelect() override {}
    /// Opens the preview bar for the highlighted row, or closes it when it shows that row.
    void externalControlTogglePreview() override;
    /// Takes the highlight off its row.
    virtual void resetExternalControl();

    void loadView() override;
    /// The title's information line is refreshed from now on while the screen is shown.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    /// The rows' peek, made with the view.
    const platform::Ref<VQMediaPeekPresenter>& peekPresenter() const noexcept { return _peek; }

    // Table
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// A drag of the rows takes the controller's highlight off.
    void willBeginDragging(platform::TableView& table) override { resetExternalControl(); }
    // Editing: a row's own Delete button deletes it; movable rows show a grip while editing.
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return false; }
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canMoveRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return canMoveRows(); }
    void moveRowAtIndexPath(platform::TableView& table, const platform::IndexPath& from, const platform::IndexPath& to) override;

    // Rows
    void mediaObjectCellLoadMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellPreviewMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellAddMediaObjectToQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellRemoveMediaObjectFromQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    bool mediaObjectCellIsMediaObjectInQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    bool mediaObjectCellIsMediaObjectInHistory(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    bool mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View& cell, const platform::Ref<platform::Object>& object) override;

protected:
    /// The host is told that the user chose `track`, row `index`.
    virtual void notifyDelegateTrackWasSelectedAtIndex(const platform::Ref<platform::Object>& track, std::uint64_t index) {}
    /// The Delete button of row `index` was pressed.
    virtual void commitDeleteAtIndex(std::size_t index) {}
    /// Whether rows can be dragged to a new place by their grips while editing.
    virtual bool canMoveRows() const { return false; }
    /// Row `from` was dragged to `to`; the table already shows the new order.
    virtual void moveRowAtIndex(std::size_t from, std::size_t to) {}
    /// Whether the rows mark queued tracks.
    virtual bool showsInQueueMarks() const { return true; }
    /// The reuse identifier of the rows and a new row of it; subclasses give rows of their own.
    virtual std::string trackCellIdentifier() const { return kTrackCellIdentifier; }
    virtual platform::Ref<VQMediaTrackCell> makeTrackCell();
    /// The edit bar: Done and Clear while editing, else Edit while the list has tracks, after
    /// `left` and `right` and before `trailing` on the right; then the bar shows them.
    void setEditBarItems(platform::NavigationItem::Items left = {}, platform::NavigationItem::Items right = {},
                         platform::NavigationItem::Items trailing = {});
    /// The bar's sides and the title view, with what every list's bar shares; then the bar shows them.
    void setBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right);
    /// The row of `cell`, or none.
    std::optional<std::size_t> rowOfCell(const platform::View& cell) const;

    /// A controller's step down or up the tracks, guarded under the command's name (`where`):
    /// from row r to r + 1 (at the last track nothing happens at all) or to min(r, count) - 1
    /// but not above row 0 (a list that shrank below the highlight goes on from its new end);
    /// without a highlight to the first row on screen. The target row is highlighted and, while
    /// there are tracks, scrolled to the middle; the preview bar closes and the preview stops.
    void moveExternalControlHighlight(bool down, std::source_location where);
    /// The rows on screen and how a highlighted row shows, for the step above; a screen with
    /// another list than the table replaces them.
    virtual std::vector<platform::IndexPath> externalControlVisibleRows() const;
    virtual void showExternalControlHighlight(const platform::IndexPath& row);

    /// Gives a row about to show the screen's styles, the artwork setting and the highlight.
    void configureCell(VQMediaTrackCell& cell, const platform::IndexPath& indexPath);
    /// The look changed: the view and the table take its ground and the rows are shown anew.
    virtual void themeDidChange();

private:
    void artworkSettingDidChange();

    platform::Ref<platform::TableView> _tableView;
    std::string _cellStyle;
    std::string _detailsStyle;
    std::optional<platform::IndexPath> _highlighted;
    platform::Observation _artworkObservation;
    platform::Observation _scrollObservation;
    platform::Ref<VQMediaPeekPresenter> _peek;
    platform::NotificationCenter::Token _themeChanges;
    bool _editing = false;
};
