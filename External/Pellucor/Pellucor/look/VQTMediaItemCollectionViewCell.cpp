/*
 * Fills a grid tile from a music-library song and brings in its artwork asynchronously.
 * setMediaObject() and matching change notices lead to updateDetailsView(), which sets the texts,
 * marks and enabled state at once, then, if an artwork property is named, shows the placeholder
 * and calls loadArtworkImage(). The tiles share one queue for these loads, and prepareForReuse()
 * cancels the tile's own.
 */
#include "Pellucor/look/VQTMediaItemCollectionViewCell.h"

#include "Platform/Media/MediaItem.h"

using platform::Ref;

const platform::ClassInfo& VQTMediaItemCollectionViewCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTMediaItemCollectionViewCell>(
        "VQTMediaItemCollectionViewCell", VQTAbstractMediaObjectCollectionViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaItemCollectionViewCell);

VQTMediaItemCollectionViewCell::VQTMediaItemCollectionViewCell(platform::Rect frame) : VQTAbstractMediaObjectCollectionViewCell(frame) {}

const Ref<platform::OperationQueue>& VQTMediaItemCollectionViewCell::queue()
{
    // Made on the first call, which comes from the _artwork initializer of the first tile unless
    // someone asks earlier.
    static const Ref<platform::OperationQueue> shared = platform::OperationQueue::named("VQTMediaItemCollectionViewCell artwork", 1);
    return shared;
}

void VQTMediaItemCollectionViewCell::setMediaObject(Ref<platform::Object> item)
{
    VQTAbstractMediaObjectCollectionViewCell::setMediaObject(std::move(item));
    updateDetailsView();
}

void VQTMediaItemCollectionViewCell::updateDetailsView()
{
    const Ref<VQMediaObjectDetailsView>& details = detailsView();
    const Ref<platform::Object>& item = mediaObject();
    if (!item) {
        // Without this, a load started for the previous song could still put its picture into the
        // empty tile.
        _artwork.cancel();
        details->clearTexts();
        setEnabled(false);
        details->setEnabled(false);
        details->setNeedsDisplay();
        return;
    }
    const bool available = texts().showSong(*details, *item, _titleProperty, _artistProperty);
    details->setHighlightKey(
        askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack));
    // The delegate is asked only when this mark is switched on; the history mark works the same
    // way.
    details->setInQueue(showInQueueImage() &&
                        askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellIsMediaObjectInQueue));
    details->setInHistory(showInHistoryImage() &&
                          askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellIsMediaObjectInHistory));
    setEnabled(available);
    details->setEnabled(available);
    details->setNeedsDisplay();
    if (_artworkProperty.empty()) return;
    showImage(nullptr);
    loadArtworkImage();
}

void VQTMediaItemCollectionViewCell::loadArtworkImage()
{
    _artwork.start(mediaObject(), _artworkProperty, kArtworkSide, [weak = platform::Weak<VQTMediaItemCollectionViewCell>(this)](Ref<platform::Image> image) {
        const Ref<VQTMediaItemCollectionViewCell> cell = weak.lock();
        // A load that yields no picture leaves the placeholder standing. The tile may also be gone
        // by now, as the callback doesn't keep it alive.
        if (!cell || !image) return;
        cell->imageView()->setImage(std::move(image));
        cell->detailsView()->setNeedsDisplay();
    });
}

void VQTMediaItemCollectionViewCell::prepareForReuse()
{
    VQTAbstractMediaObjectCollectionViewCell::prepareForReuse();
    _artwork.cancel();
    imageView()->setImage(nullptr);
}

void VQTMediaItemCollectionViewCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    // A notice that names no object may concern any song, so the tile refreshes.
    if (!notification.object) {
        updateDetailsView();
        return;
    }
    const auto* changed = dynamic_cast<const platform::MediaItem*>(notification.object.get());
    const auto* shown = dynamic_cast<const platform::MediaItem*>(mediaObject().get());
    // Compared by persistent ID, so a notice carrying another MediaItem object for the same song
    // still counts.
    if (changed && shown && changed->persistentID() == shown->persistentID()) updateDetailsView();
}
