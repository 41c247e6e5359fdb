/*
 * Fills a song row from its media object and keeps it current. Setting the object, or a notice
 * about it, leads to updateDetailsView, which reads the texts, asks the delegate for the marks and
 * then starts the artwork load. The image arrives later through a callback and is put on the
 * details view, so a change of song or a reuse has to clear the old picture first.
 */
#include "Pellucor/look/VQMediaItemCell.h"

#include "Platform/Media/MediaItem.h"


using platform::Ref;

const platform::ClassInfo& VQMediaItemCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemCell>("VQMediaItemCell", VQMediaObjectCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemCell);

VQMediaItemCell::VQMediaItemCell(std::string reuseIdentifier) : VQMediaObjectCell(std::move(reuseIdentifier)) {}

const Ref<platform::OperationQueue>& VQMediaItemCell::artworkQueue()
{
    // Made at first use and shared by the rows; the width of 1 is what keeps the reads one at a
    // time.
    static const Ref<platform::OperationQueue> queue = platform::OperationQueue::named("VQMediaItemCell artwork", 1);
    return queue;
}

void VQMediaItemCell::setArtworkPropertyName(std::string name)
{
    _artworkProperty = std::move(name);
    detailsView()->setDisplayArtworkImage(!_artworkProperty.empty());
}

// Copies the configuration but not the song, so the copy stays empty until it is given a media
// object. The artwork name goes through its setter, which also switches the artwork square on or
// off in the copy.
Ref<platform::TableViewCell> VQMediaItemCell::copyCell() const
{
    auto copy = platform::make<VQMediaItemCell>(reuseIdentifier());
    copy->setTitlePropertyName(_titleProperty);
    copy->setArtistPropertyName(_artistProperty);
    copy->setArtworkPropertyName(_artworkProperty);
    copy->setAccessoryType(accessoryType());
    copy->setDelegate(delegate());
    copy->setEnabledSwipeGestures(enabledSwipeGestures());
    copy->setShowInQueueImage(showInQueueImage());
    copy->setShowInHistoryImage(showInHistoryImage());
    copy->setShowQueueActions(showQueueActions());
    copy->setThemeStyleName(themeStyleName());
    copy->detailsView()->setThemeStyleName(detailsView()->themeStyleName());
    return copy;
}

void VQMediaItemCell::setMediaObject(Ref<platform::Object> object)
{
    // Only a different song drops the picture; setting the same one again keeps it in place while
    // the row is refreshed.
    if (object != mediaObject()) detailsView()->setArtworkImage(nullptr);
    VQMediaObjectCell::setMediaObject(std::move(object));
    updateDetailsView();
}

void VQMediaItemCell::updateDetailsView()
{
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    const Ref<platform::Object>& item = entity();
    // A row without a song clears its texts and stops here, before the delegate is asked or a load
    // is started.
    if (!item) {
        details->clearTexts();
        details->setNeedsDisplay();
        return;
    }
    const bool available = texts().showSong(*details, *item, _titleProperty, _artistProperty);
    details->setHighlightKey(askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellDoesMediaObjectKeyMatchCurrentTrack));
    // The delegate is asked about the queue and the history only when the matching mark is
    // switched on.
    details->setInQueue(showInQueueImage() && askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInQueue));
    details->setInHistory(showInHistoryImage() && askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInHistory));
    setEnabled(available);
    details->setEnabled(available);
    details->setNeedsDisplay();
    if (!_artworkProperty.empty() && details->displayArtworkImage()) loadArtworkImage();
}

void VQMediaItemCell::loadArtworkImage()
{
    // A row that has not been laid out yet has no height, so the standard row height stands in.
    const double side = bounds().height > 0 ? bounds().height : kRowHeight;
    // The weak reference lets the cell go while a load is running; the image is then dropped.
    _artwork.start(entity(), _artworkProperty, side, [weak = platform::Weak<VQMediaItemCell>(this)](Ref<platform::Image> image) {
        if (const Ref<VQMediaItemCell> cell = weak.lock()) {
            cell->detailsView()->setArtworkImage(std::move(image));
            cell->detailsView()->setNeedsDisplay();
        }
    });
}

void VQMediaItemCell::prepareForReuse()
{
    VQMediaObjectCell::prepareForReuse();
    // Cancelled before the picture is cleared, so that the previous song's load does not fill the
    // reused row.
    _artwork.cancel();
    detailsView()->setArtworkImage(nullptr);
}

void VQMediaItemCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    if (!notification.object) {
        updateDetailsView();
        return;
    }
    const auto* changed = dynamic_cast<const platform::MediaItem*>(notification.object.get());
    const auto* shown = dynamic_cast<const platform::MediaItem*>(entity().get());
    // Compared by persistent ID, since the notice may carry a different object for the same song.
    if (changed && shown && changed->persistentID() == shown->persistentID()) updateDetailsView();
}
