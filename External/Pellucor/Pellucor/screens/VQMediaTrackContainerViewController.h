#pragma once
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"

#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"

#include <cstdint>
#include <string>
#include <string_view>

class VQMediaTrackCell;
class VQMediaPeekPresenter;


/// The base of the screens that list the host's tracks (the queue, a history session): one
/// section of 58-point track rows, a tapped row handed to the host, the rows' preview button
/// opening the preview bar over the row, queue marks from the host's queue, and an edit mode
/// whose rows carry a Delete button. Subclasses give the tracks and decide what a chosen or
/// deleted row does. Main thread.
class VQMediaTrackContainerViewController : public VQMediaSectionViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate,
                                            public VQMediaObjectCellDelegate {
    QB_OBJECT(VQMediaTrackContainerViewController)
public:
    static constexpr double kRowHeight = 58.0;
    static inline const std::string kTrackCellIdentifier = "VQMediaTrackCell";

    VQMediaTrackContainerViewController();
    ~VQMediaTrackContainerViewController() override;

    const platform::Ref<platform::TableView>& tableView() const noexcept { return _tableView; }
    /// The listed tracks (KWTrack objects), in order.
    virtual platform::ValueArray tracks() { return {}; }

    bool isEditing() const noexcept { return _editing; }
    /// Shows or hides the rows' Delete buttons and rebuilds the bar items.
    virtual void setEditing(bool editing, bool animated);
    /// The bar items for the current mode.
    virtual void updateNavigationButtons() {}
    /// Edit → Done and back (entering at once, leaving animated).
    void edit();
    /// Empties the list and leaves editing; a list that can be emptied overrides it.
    virtual void clear() { setEditing(false, true); }
    /// "edit:" and "clear:" from the bar's items.
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

    /// Loads a preview of `track` into the shared player and shows the preview bar over `anchor`.
    void previewTrack(const platform::Ref<platform::Object>& track, platform::View& anchor, bool playWhenLoaded);

    void loadView() override;
    void viewWillDisappear(bool animated) override;
    /// The rows' peek, made with the view.
    const platform::Ref<VQMediaPeekPresenter>& peekPresenter() const noexcept { return _peek; }

    // Table
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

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
    /// Whether the rows mark queued tracks.
    virtual bool showsInQueueMarks() const { return true; }
    /// The reuse identifier of the rows and a new row of it; subclasses give rows of their own.
    virtual std::string trackCellIdentifier() const { return kTrackCellIdentifier; }
    virtual platform::Ref<VQMediaTrackCell> makeTrackCell();
    /// The edit bar: Done and Clear while editing, else Edit while the list has tracks; then
    /// the bar shows them.
    void setEditBarItems(platform::NavigationItem::Items left = {}, platform::NavigationItem::Items right = {});
    /// The row of `cell`, or none.
    std::optional<std::size_t> rowOfCell(const platform::View& cell) const;

private:
    platform::Ref<platform::TableView> _tableView;
    platform::Ref<VQMediaPeekPresenter> _peek;
    bool _editing = false;
};
