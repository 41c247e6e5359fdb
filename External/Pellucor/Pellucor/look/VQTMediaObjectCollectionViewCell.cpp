/*
 * Shows a media object as a grid tile and keeps it current while the object is set.
 * setMediaObject() drops the old observations, stores the object, fills the tile through
 * updateDetailsView() and then observes the picture, attributes, tempo and key. A change in one of
 * these, or a notice that concerns the object, fills the whole tile again.
 */
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"

#include "Pellucor/look/VQMediaListObserver.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/UI/Image.h"

using platform::Ref;
using platform::Value;

const platform::ClassInfo& VQTMediaObjectCollectionViewCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTMediaObjectCollectionViewCell>(
        "VQTMediaObjectCollectionViewCell", VQTAbstractMediaObjectCollectionViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaObjectCollectionViewCell);

VQTMediaObjectCollectionViewCell::VQTMediaObjectCollectionViewCell(platform::Rect frame) : VQTAbstractMediaObjectCollectionViewCell(frame) {}

VQTMediaObjectCollectionViewCell::VQTMediaObjectCollectionViewCell(platform::Rect frame, Layout layout)
    : VQTAbstractMediaObjectCollectionViewCell(frame, layout)
{
}

VQTMediaObjectCollectionViewCell::~VQTMediaObjectCollectionViewCell()
{
    // Ends the observations before any member or base of the tile is destroyed.
    _observations.clear();
}

KWCMediaObject* VQTMediaObjectCollectionViewCell::shownObject() const
{
    return dynamic_cast<KWCMediaObject*>(mediaObject().get());
}

void VQTMediaObjectCollectionViewCell::setMediaObject(Ref<platform::Object> object)
{
    // Cleared before the swap, so the old object can no longer refresh a tile that has moved on to
    // another.
    _observations.clear();
    VQTAbstractMediaObjectCollectionViewCell::setMediaObject(std::move(object));
    updateDetailsView();
    KWCMediaObject* shown = shownObject();
    if (!shown) return;
    const auto changed = [weak = platform::Weak<VQTMediaObjectCollectionViewCell>(this)](const platform::Change&) {
        if (const Ref<VQTMediaObjectCollectionViewCell> cell = weak.lock()) cell->updateDetailsView();
    };
    // The picture's path comes from imageKeyPath(), the same one updateDetailsView() reads, so a
    // new picture at that path refreshes the tile.
    for (const platform::KeyPath& path : {platform::KeyPath(imageKeyPath()), platform::KeyPath({KWCMediaObject::kAttributes}),
                                          platform::KeyPath({KWCMediaObject::kBpm}), platform::KeyPath({KWCMediaObject::kKey})})
        _observations.push_back(shown->observe(path, platform::Observe::none, changed));
}

void VQTMediaObjectCollectionViewCell::updateDetailsView()
{
    const Ref<VQMediaObjectDetailsView>& details = detailsView();
    KWCMediaObject* shown = shownObject();
    if (!shown) {
        details->clearTexts();
        showImage(nullptr);
        // A tile that last showed an unavailable object is still dimmed, so full opacity is put
        // back.
        imageView()->setAlpha(1.0);
        setEnabled(false);
        details->setEnabled(false);
        details->setNeedsDisplay();
        return;
    }
    details->setTitle(shown->name());
    const std::string artist = shown->artist();
    // An empty artist is passed on as no artist at all rather than as blank text.
    details->setArtist(artist.empty() ? std::nullopt : std::optional<std::string>(artist));
    details->setDuration(texts().durationText(shown->duration()));
    // Read by key path rather than through a fixed getter, so imageKeyPath() decides which of the
    // object's pictures the tile shows.
    const Value picture = shown->valueForKeyPath(platform::KeyPath(imageKeyPath()));
    showImage(Ref<platform::Image>(picture.as<platform::Image>()));
    // A missing tempo or key is stored as -1; a tempo of 0 is shown.
    details->setBpm(texts().bpmText(shown->bpm(), 0));
    texts().showKey(*details, shown->key());
    details->setHighlightKey(
        askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack));
    details->setExplicitContent(shown->explicitContent());
    // Read once, so that the tile, its details view and the picture's opacity agree.
    const bool available = shown->isAvailable();
    setEnabled(available);
    details->setEnabled(available);
    imageView()->setAlpha(available ? 1.0 : kUnavailableImageAlpha);
    details->setNeedsDisplay();
    setNeedsDisplay();
}

void VQTMediaObjectCollectionViewCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    // A notice that concerns() does not tie to the shown object causes no refill.
    if (VQMediaListObserver::concerns(notification, mediaObject().get())) updateDetailsView();
}
