/*
 * Shows a media object in a table row and refreshes the whole row when something it follows
 * changes. setMediaObject() swaps the object, fills the row through updateDetailsView() and then
 * observes five of the object's properties. Those observations, and a notice that concerns the
 * object, run updateDetailsView() again, which reads the object afresh.
 */
#include "Pellucor/look/VQTMediaObjectCell.h"

#include "Pellucor/look/VQMediaListObserver.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include <cmath>

using platform::Ref;
using platform::Value;

const platform::ClassInfo& VQTMediaObjectCell::staticClassInfo()
{
    using C = VQTMediaObjectCell;
    static const auto info = platform::ClassInfo::describe<C>("VQTMediaObjectCell", VQMediaObjectCell::staticClassInfo())
                                 .property("displayTrackNumber", &C::displayTrackNumber, &C::setDisplayTrackNumber)
                                 .property("displayArtworkImage", &C::displayArtworkImage, &C::setDisplayArtworkImage);
    return info;
}

QB_REGISTER_CLASS(VQTMediaObjectCell);

VQTMediaObjectCell::VQTMediaObjectCell(std::string reuseIdentifier) : VQMediaObjectCell(std::move(reuseIdentifier)) {}

KWCMediaObject* VQTMediaObjectCell::shownObject() const
{
    // Null both for an empty row and for an object of another class; the callers treat the two
    // alike.
    return dynamic_cast<KWCMediaObject*>(mediaObject().get());
}

void VQTMediaObjectCell::setDisplayArtworkImage(bool display)
{
    _displayArtworkImage = display;
    detailsView()->setDisplayArtworkImage(display);
    // A row outside a window or without an object is not refilled here; just the flags change.
    if (window() && mediaObject()) updateDetailsView();
}

void VQTMediaObjectCell::setMediaObject(Ref<platform::Object> object)
{
    // Ended first, so that changes to the old object no longer reach the row.
    _observations.clear();
    VQMediaObjectCell::setMediaObject(std::move(object));
    // For an object, updateDetailsView() sets the picture only while artwork is displayed, so the
    // previous object's must be cleared here.
    detailsView()->setArtworkImage(nullptr);
    updateDetailsView();
    KWCMediaObject* shown = shownObject();
    if (!shown) return;
    const auto changed = [weak = platform::Weak<VQTMediaObjectCell>(this)](const platform::Change&) {
        if (const Ref<VQTMediaObjectCell> cell = weak.lock()) cell->updateDetailsView();
    };
    for (const platform::Key& key : {KWCMediaObject::kName, KWCMediaObject::kAttributes, KWCMediaObject::kBpm, KWCMediaObject::kKey,
                                     KWCMediaObject::kSmallImage})
        _observations.push_back(shown->observe(platform::KeyPath({key}), platform::Observe::none, changed));
}

void VQTMediaObjectCell::updateDetailsView()
{
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    KWCMediaObject* shown = shownObject();
    if (!shown) {
        details->clearTexts();
        details->setArtworkImage(nullptr);
        setPlayed(false);
        details->setNeedsDisplay();
        return;
    }
    const Value number = shown->trackNumber();
    // With numbers displayed, track 3 named "Intro" reads "3. Intro"; an object without a number
    // shows just its name.
    details->setTitle(_displayTrackNumber && number.isNumber()
                          ? std::to_string(static_cast<long>(number.toDouble())) + ". " + shown->name()
                          : shown->name());
    const std::string artist = shown->artist();
    details->setArtist(artist.empty() ? std::nullopt : std::optional<std::string>(artist));
    details->setDuration(durationText(shown->duration()));
    if (_displayArtworkImage) details->setArtworkImage(shown->smallImage());
    // A missing tempo or key is stored as -1; a tempo of 0 is shown.
    details->setBpm(bpmText(shown->bpm(), 0));
    showKey(shown->key());
    details->setHighlightKey(askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellDoesMediaObjectKeyMatchCurrentTrack));
    details->setExplicitContent(shown->explicitContent());
    // Played: the program itself knows a tempo for it, whatever the object's own says.
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    const Value known = info ? info->bpmForMediaObject(*shown) : Value();
    // The cast drops the fraction, so a tempo of 0.6 becomes 0 and doesn't count, while 120 does.
    // isfinite() comes first because casting NaN or infinity to long is undefined.
    setPlayed(known.isNumber() && std::isfinite(known.toDouble()) && static_cast<long>(known.toDouble()) >= 1);
    setEnabled(shown->isAvailable());
    details->setEnabled(shown->isAvailable());
    details->setNeedsDisplay();
    setNeedsDisplay();
}

void VQTMediaObjectCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    if (VQMediaListObserver::concerns(notification, mediaObject().get())) updateDetailsView();
}
