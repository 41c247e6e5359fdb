#pragma once
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"
#include "Pellucor/screens/VQTMediaObjectTableViewController.h"

#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <optional>
#include <string_view>

class KWCMediaObject;

/// What every list of playable media objects shares: the rows' questions answered (in the
/// host's queue, in its history, loaded in the preview player), the preview bar opened over a
/// row, a tapped row handed to the selection hook, the cover-artwork setting followed by the
/// rows, the preview unloaded when the screen goes, and the row a hardware controller
/// highlights, which the lists built on it move. Main thread.
class VQTMediaObjectContainerViewController : public VQTMediaObjectTableViewController,
                                              public VQMediaObjectCellDelegate,
                                              public VQPellucorExternalControl {
    QB_OBJECT(VQTMediaObjectContainerViewController)
public:
    static constexpr double kRowHeight = 58.0;
    static constexpr std::string_view kShowSongCoverArtworkKey = "VQMediaShowSongCoverArtwork";

    VQTMediaObjectContainerViewController();

    /// Deselects the selected row each time the screen is about to appear; yes at first.
    bool clearSelectionOnAppear() const noexcept { return _clearSelectionOnAppear; }
    void setClearSelectionOnAppear(bool clear) { _clearSelectionOnAppear = clear; }
    /// Whether the list offers to queue or unqueue all its objects; no at first.
    bool bulkQueueActionsAllowed() const noexcept { return _bulkQueueActionsAllowed; }
    void setBulkQueueActionsAllowed(bool allowed) { _bulkQueueActionsAllowed = allowed; }

    /// Loads `object` into the shared preview player and shows the preview bar over `anchor`.
    void previewMediaObject(const platform::Ref<KWCMediaObject>& object, platform::View& anchor, bool playWhenLoaded);
    /// The chosen object and its index; nothing in the base.
    virtual void notifyDelegateMediaObjectWasSelectedAtIndex(const platform::Ref<KWCMediaObject>& object, std::uint64_t index) {}

    // A hardware controller's highlight.
    const std::optional<platform::IndexPath>& externalControlIndexPathForHighlightedRow() const noexcept { return _highlighted; }
    void setExternalControlIndexPathForHighlightedRow(std::optional<platform::IndexPath> row) { _highlighted = row; }
    /// Takes the highlight off its row.
    virtual void resetExternalControl();
    /// The controller's commands: nothing here; the lists built on this one browse.
    void externalControlDown() override {}
    void externalControlUp() override {}
    void externalControlBack() override {}
    void externalControlSelect() override {}
    /// Makes the user's selection the controller's highlight: nothing here.
    virtual void externalControlClearSelection() {}

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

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
    /// The current list's cell at `indexPath`, if on screen; the table's in the base.
    virtual platform::Ref<platform::View> highlightableCellAt(const platform::IndexPath& indexPath);
    /// The rows' styles, the artwork setting and the highlight.
    void willDisplayCell(platform::TableViewCell& cell, const platform::IndexPath& indexPath) override;
    /// The index path a row keeps of itself.
    static std::optional<platform::IndexPath> indexPathOfCell(const platform::View& cell);
    /// Lights a row or a grid item, or puts it out.
    static void setCellHighlighted(platform::View* cell, bool highlighted);

private:
    void artworkSettingDidChange();

    std::optional<platform::IndexPath> _highlighted;
    platform::Observation _artworkObservation;
    platform::Observation _scrollObservation;
    bool _clearSelectionOnAppear = true;
    bool _bulkQueueActionsAllowed = false;
};
