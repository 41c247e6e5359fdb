#pragma once
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"

class VQMediaTrackCell;

#include "Platform/UI/TableView.h"

#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>


/// The base of the screens that list the host's tracks (the queue, a history session): one
/// section of 58-point track rows, a tapped row handed to the host, the rows' preview button
/// opening the preview bar over the row, queue marks from the host's queue, and an edit mode
/// whose rows carry a Delete button. The rows show artwork as the cover-artwork setting says,
/// following it while the list is on screen, and a hardware controller's highlight. Subclasses
/// give the tracks and decide what a chosen or deleted row does. Main thread.
class VQMediaTrackContainerViewController : public VQMediaSectionViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate,
                                            public VQMediaObjectCellDelegate {
    QB_OBJECT(VQMediaTrackContainerViewController)
public:
    static constexpr double kRowHeight = 58.0;
    static inline const std::string kTrackCellIdentifier = "VQMediaTrackCell";
    /// The setting that shows the rows' artwork.
    static constexpr std::string_view kShowSongCoverArtworkKey = "VQMediaShowSongCoverArtwork";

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

    /// Loads a preview of `track` into the shared player and shows the preview bar over `anchor`.
    void previewTrack(const platform::Ref<platform::Object>& track, platform::View& anchor, bool playWhenLoaded);

    /// The theme styles given to every row and to its details view; none keeps the row's own.
    const std::string& tableCellViewThemeStyleName() const noexcept { return _cellStyle; }
    void setTableCellViewThemeStyleName(std::string name) { _cellStyle = std::move(name); }
    const std::string& tableCellDetailsViewThemeStyleName() const noexcept { return _detailsStyle; }
    void setTableCellDetailsViewThemeStyleName(std::string name) { _detailsStyle = std::move(name); }

    // A hardware controller's browsing: the highlighted row, if any.
    const std::optional<platform::IndexPath>& externalControlIndexPathForHighlightedRow() const noexcept { return _highlighted; }
    void setExternalControlIndexPathForHighlightedRow(std::optional<platform::IndexPath> row);
    /// Down and Up stop the preview here; the lists that browse by row replace them.
    virtual void externalControlDown();
    virtual void externalControlUp();
    /// Opens the preview bar for the highlighted row, or closes it when it shows that row.
    virtual void externalControlTogglePreview();
    /// Takes the highlight off its row.
    virtual void resetExternalControl();

    void loadView() override;
    void viewWillDisappear(bool animated) override;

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
    /// The row of `cell`, or none.
    std::optional<std::size_t> rowOfCell(const platform::View& cell) const;

    /// Gives a row about to show the screen's styles, the artwork setting and the highlight.
    void configureCell(VQMediaTrackCell& cell, const platform::IndexPath& indexPath);

private:
    void artworkSettingDidChange();

    platform::Ref<platform::TableView> _tableView;
    std::string _cellStyle;
    std::string _detailsStyle;
    std::optional<platform::IndexPath> _highlighted;
    platform::Observation _artworkObservation;
    platform::Observation _scrollObservation;
    bool _editing = false;
};
