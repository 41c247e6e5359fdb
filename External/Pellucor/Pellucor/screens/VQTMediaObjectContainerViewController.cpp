/*
 * Turns table and cell events into selection, queue and preview actions for a list of media
 * objects. A tapped row and a cell's load request both end in the selection hook, while a preview
 * request wraps the object in a player item and hands it to the preview bar. The artwork setting
 * and the controller's highlight are kept outside the cells and written into each one as it is
 * displayed, so recycled cells pick up the current values. Queue and history questions go to the
 * host, and the loaded question is answered from the shared player's current item.
 */
#include "Pellucor/screens/VQTMediaObjectContainerViewController.h"

#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/screens/VQCMediaObjectAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/CollectionViewCell.h"

using platform::Ref;

const platform::ClassInfo& VQTMediaObjectContainerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTMediaObjectContainerViewController>(
        "VQTMediaObjectContainerViewController", VQTMediaObjectTableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaObjectContainerViewController);

VQTMediaObjectContainerViewController::VQTMediaObjectContainerViewController() = default;

void VQTMediaObjectContainerViewController::loadView()
{
    // The base runs first because the lines below use the table view. The observations are kept in
    // members, and the artwork one calls back into this object.
    VQTMediaObjectTableViewController::loadView();
    tableView()->setRowHeight(kRowHeight);
    _scrollObservation = unloadStillPreviewWhenScrolled(*tableView());
    _artworkObservation = platform::Defaults::standard().observe(platform::KeyPath(std::string(kShowSongCoverArtworkKey)), platform::Observe::none,
                                                                 [this](const platform::Change&) { artworkSettingDidChange(); });
}

void VQTMediaObjectContainerViewController::viewWillAppear(bool animated)
{
    VQTMediaObjectTableViewController::viewWillAppear(animated);
    if (!_clearSelectionOnAppear || !tableView()) return;
    if (const std::optional<platform::IndexPath> selected = tableView()->indexPathForSelectedRow()) tableView()->deselectRowAtIndexPath(*selected, animated);
}

void VQTMediaObjectContainerViewController::viewWillDisappear(bool animated)
{
    VQTMediaObjectTableViewController::viewWillDisappear(animated);
    // The bar is closed without animation whatever `animated` says, and only then is the preview
    // unloaded.
    dismissPreviewPlayer(false);
    unloadPreviewStartedHere();
}

void VQTMediaObjectContainerViewController::artworkSettingDidChange()
{
    const bool show = platform::Defaults::standard().boolForKey(kShowSongCoverArtworkKey);
    // Only visible rows are touched here; a row that scrolls in later reads the setting in
    // willDisplayCell.
    for (const platform::IndexPath& row : tableView()->indexPathsForVisibleRows())
        if (auto* cell = dynamic_cast<VQTMediaObjectCell*>(tableView()->cellForRowAtIndexPath(row).get())) {
            cell->setDisplayArtworkImage(show);
            cell->setNeedsDisplay();
        }
}

void VQTMediaObjectContainerViewController::willDisplayCell(platform::TableViewCell& cell, const platform::IndexPath& indexPath)
{
    VQTMediaObjectTableViewController::willDisplayCell(cell, indexPath);
    if (auto* objectCell = dynamic_cast<VQTMediaObjectCell*>(&cell))
        objectCell->setDisplayArtworkImage(platform::Defaults::standard().boolForKey(kShowSongCoverArtworkKey));
    // Set for both outcomes, since a reused cell may still carry the highlight of its former row.
    // With row 3 highlighted, its cell reused for row 12 in the same section is put out here.
    cell.setHighlighted(_highlighted && *_highlighted == indexPath);
}

Ref<platform::View> VQTMediaObjectContainerViewController::highlightableCellAt(const platform::IndexPath& indexPath)
{
    // Null is a normal answer, before the table exists or when no cell is there for the path;
    // setCellHighlighted ignores it.
    return tableView() ? Ref<platform::View>(tableView()->cellForRowAtIndexPath(indexPath)) : nullptr;
}

void VQTMediaObjectContainerViewController::resetExternalControl()
{
    if (!_highlighted) return;
    // The cell is looked up before the path is cleared, as the path is the only record of which
    // row is lit. If the row has no cell at that moment, clearing the path is enough:
    // willDisplayCell will show it unlit.
    setCellHighlighted(highlightableCellAt(*_highlighted).get(), false);
    _highlighted.reset();
}

void VQTMediaObjectContainerViewController::setCellHighlighted(platform::View* cell, bool highlighted)
{
    // Table rows and grid items are unrelated casts here, so both are tried; a null or other view
    // matches neither and nothing happens.
    if (auto* row = dynamic_cast<platform::TableViewCell*>(cell)) row->setHighlighted(highlighted);
    else if (auto* item = dynamic_cast<platform::CollectionViewCell*>(cell)) item->setHighlighted(highlighted);
}

std::optional<platform::IndexPath> VQTMediaObjectContainerViewController::indexPathOfCell(const platform::View& cell)
{
    const auto* row = dynamic_cast<const VQMediaTableViewCell*>(&cell);
    // A negative row marks a cell without a usable position. Filtering it here lets callers cast
    // the row to an unsigned index without wrapping.
    if (!row || row->indexPath().row < 0) return std::nullopt;
    return row->indexPath();
}

void VQTMediaObjectContainerViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The object is taken from the cell on screen, so a row with another kind of cell, or without
    // a media object, is deselected but reports nothing. The index is the row within its section:
    // section 2, row 5 reports 5.
    auto* cell = dynamic_cast<VQTMediaObjectCell*>(table.cellForRowAtIndexPath(indexPath).get());
    const Ref<KWCMediaObject> object = cell ? platform::dynamicRefCast<KWCMediaObject>(cell->mediaObject()) : nullptr;
    if (object) notifyDelegateMediaObjectWasSelectedAtIndex(object, static_cast<std::uint64_t>(indexPath.row));
}

void VQTMediaObjectContainerViewController::previewMediaObject(const Ref<KWCMediaObject>& object, platform::View& anchor, bool playWhenLoaded)
{
    if (!object || !VQMediaAudioPlayer::sharedPlayer()) return;
    auto item = platform::make<VQCMediaObjectAudioPlayerItem>(object);
    // Set before the item is presented, so the preview bar receives it with the choice already
    // made.
    item->setPlayWhenLoaded(playWhenLoaded);
    presentPreview(item, anchor);
}

void VQTMediaObjectContainerViewController::mediaObjectCellLoadMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    const Ref<KWCMediaObject> mediaObject = platform::dynamicRefCast<KWCMediaObject>(object);
    // The index comes from the cell's own path and the object from the argument; if either is
    // unusable, the request is dropped.
    if (const std::optional<platform::IndexPath> row = indexPathOfCell(cell); row && mediaObject)
        notifyDelegateMediaObjectWasSelectedAtIndex(mediaObject, static_cast<std::uint64_t>(row->row));
}

void VQTMediaObjectContainerViewController::mediaObjectCellPreviewMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    // The bar that shows this very object closes instead of opening again.
    if (dismissPreviewPlayerShowing(object.get())) return;
    auto* row = dynamic_cast<VQMediaObjectCell*>(&cell);
    // For a media object cell, the object the row holds now takes precedence over the one passed
    // in; other views fall back to the argument.
    const Ref<KWCMediaObject> mediaObject = platform::dynamicRefCast<KWCMediaObject>(row ? row->mediaObject() : object);
    const bool onButton = row && row->contextMenuButton() && !row->contextMenuButton()->isHidden();
    // The bar is anchored to the context menu button when it is visible, otherwise to the whole
    // cell. Playback starts once loaded.
    previewMediaObject(mediaObject, onButton ? static_cast<platform::View&>(*row->contextMenuButton()) : cell, true);
}

void VQTMediaObjectContainerViewController::mediaObjectCellAddMediaObjectToQueue(platform::View&, const Ref<platform::Object>& object)
{
    // Without a host library or an object the request is silently ignored, as it is for removal
    // below.
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && object) library->addMediaObjectToQueue(object);
}

void VQTMediaObjectContainerViewController::mediaObjectCellRemoveMediaObjectFromQueue(platform::View&, const Ref<platform::Object>& object)
{
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && object) library->removeMediaObjectFromQueue(object);
}

bool VQTMediaObjectContainerViewController::mediaObjectCellIsMediaObjectInQueue(platform::View&, const Ref<platform::Object>& object)
{
    return hostQueueContains(object.get());
}

bool VQTMediaObjectContainerViewController::mediaObjectCellIsMediaObjectInHistory(platform::View&, const Ref<platform::Object>& object)
{
    return hostHistoryContains(object.get());
}

bool VQTMediaObjectContainerViewController::mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View& cell, const Ref<platform::Object>& object)
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const auto item = platform::dynamicRefCast<VQCMediaObjectAudioPlayerItem>(player ? player->currentItem() : nullptr);
    // Matching the object is not enough: the item must also have been started from this screen, so
    // the same object previewed from another list doesn't mark rows here. The row is compared
    // last, which separates duplicates: an item started from row 4 marks row 4 but not row 7 with
    // the same object, and a cell without a position doesn't match it either.
    if (!item || !object || !item->isMediaObjectEqualTo(object.get()) || item->source().get() != this) return false;
    // An item previewed without a row stands for every row of its object.
    return !item->sourceIndexPath() || item->sourceIndexPath() == indexPathOfCell(cell);
}
