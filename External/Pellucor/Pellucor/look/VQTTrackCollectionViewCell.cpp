/*
 * Fills a collection tile from a host track and keeps it current by observing properties. Setting
 * an object ends the old observations, hands the object to the base class, draws once, then
 * observes the track and the library object inside it. Most reports lead straight back to the
 * details update; a change of library object runs the whole set-up again. Title, artist, duration,
 * picture and availability come from the track, while tempo, key and explicit mark come from the
 * library object.
 */
#include "Pellucor/look/VQTTrackCollectionViewCell.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWTrack.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/UI/Image.h"

using platform::Ref;
using platform::Value;

namespace {

/// Whether `object`'s class has the property `key`.
bool answersKey(const platform::Object& object, const platform::Key& key)
{
    return object.classInfo().property(key) != nullptr;
}

/// `object`'s value for `key` where its class has that property; none otherwise.
Value answeredKeyValue(platform::Object* object, const platform::Key& key)
{
    // A null object or an unknown property gives an empty value, so callers can pass the library
    // object's pointer unchecked.
    return object && answersKey(*object, key) ? object->valueForKey(key) : Value();
}

}  // namespace

const platform::ClassInfo& VQTTrackCollectionViewCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTTrackCollectionViewCell>(
        "VQTTrackCollectionViewCell", VQTAbstractMediaObjectCollectionViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTTrackCollectionViewCell);

VQTTrackCollectionViewCell::VQTTrackCollectionViewCell(platform::Rect frame) : VQTAbstractMediaObjectCollectionViewCell(frame) {}

VQTTrackCollectionViewCell::~VQTTrackCollectionViewCell()
{
    stopObserving();
}

const KWTrack* VQTTrackCollectionViewCell::track() const
{
    // Null both for an empty tile and for an object that is not a track; callers treat the two
    // alike.
    return dynamic_cast<const KWTrack*>(mediaObject().get());
}

Ref<platform::Object> VQTTrackCollectionViewCell::innerObject() const
{
    const KWTrack* shown = track();
    return shown ? shown->mediaObject() : nullptr;
}

void VQTTrackCollectionViewCell::stopObserving()
{
    _observations.clear();
    // The flags describe the list just cleared, so they must fall with it.
    _didRegisterKeyObserver = false;
    _didRegisterBpmObserver = false;
}

void VQTTrackCollectionViewCell::setMediaObject(Ref<platform::Object> object)
{
    // Must come before the new object is stored, or a report from the old track could redraw the
    // tile in the middle of the switch.
    stopObserving();
    VQTAbstractMediaObjectCollectionViewCell::setMediaObject(std::move(object));
    // Runs before the early return, so that setting none, or something other than a track, still
    // empties the tile.
    updateDetailsView();
    const Ref<platform::Object>& shown = mediaObject();
    if (!track()) return;
    // The cell owns the observations, so a strong reference in their callbacks would form a cycle
    // and keep the cell alive.
    const platform::Weak<VQTTrackCollectionViewCell> weak(this);
    const auto refresh = [weak](const platform::Change&) {
        if (const Ref<VQTTrackCollectionViewCell> cell = weak.lock()) cell->updateDetailsView();
    };
    for (const char* key : {"isAvailable", "artworkImage", "name"})
        _observations.push_back(shown->observe(platform::KeyPath(key), platform::Observe::none, refresh));
    // A new library object: the tempo and key are followed on it instead.
    _observations.push_back(shown->observe(platform::KeyPath("mediaObject"), platform::Observe::none, [weak](const platform::Change&) {
        // The locked reference keeps the cell alive during the call, and the track is passed by
        // value, so it outlives its replacement in the base.
        if (const Ref<VQTTrackCollectionViewCell> cell = weak.lock()) cell->setMediaObject(cell->mediaObject());
    }));
    const Ref<platform::Object> inner = innerObject();
    if (!inner) return;
    // Tempo and key are tested separately: an object with a tempo but no key adds one observation
    // and sets only the tempo flag.
    if (answersKey(*inner, KWCMediaObject::kKey)) {
        _observations.push_back(inner->observe(platform::KeyPath({KWCMediaObject::kKey}), platform::Observe::none, refresh));
        _didRegisterKeyObserver = true;
    }
    if (answersKey(*inner, KWCMediaObject::kBpm)) {
        _observations.push_back(inner->observe(platform::KeyPath({KWCMediaObject::kBpm}), platform::Observe::none, refresh));
        _didRegisterBpmObserver = true;
    }
}

void VQTTrackCollectionViewCell::updateDetailsView()
{
    const Ref<VQMediaObjectDetailsView>& details = detailsView();
    const KWTrack* shown = track();
    if (!shown) {
        details->clearTexts();
        showImage(nullptr);
        setEnabled(false);
        details->setEnabled(false);
        details->setNeedsDisplay();
        return;
    }
    details->setTitle(shown->name());
    details->setArtist(shown->artist());
    details->setDuration(texts().durationText(Value(static_cast<double>(shown->duration()))));
    showImage(platform::dynamicRefCast<platform::Image>(shown->artworkImage()));
    const Ref<platform::Object> inner = innerObject();
    details->setBpm(texts().bpmText(answeredKeyValue(inner.get(), KWCMediaObject::kBpm)));
    texts().showKey(*details, answeredKeyValue(inner.get(), KWCMediaObject::kKey));
    details->setExplicitContent(answeredKeyValue(inner.get(), KWCMediaObject::kExplicitContent).toBool());
    const bool available = shown->isAvailable();
    setEnabled(available);
    details->setEnabled(available);
    details->setNeedsDisplay();
}

// Compares library objects, not tracks, so two entries of one song match; a tile without a library
// object holds no track.
bool VQTTrackCollectionViewCell::holdsTrack(const KWTrack& notified) const
{
    const Ref<platform::Object> inner = innerObject();
    return inner && notified.isMediaObjectEqualTo(inner.get());
}

void VQTTrackCollectionViewCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    const KWTrack* shown = track();
    // A notification without an object concerns every tile; one with an object redraws only the
    // tile whose track has that library object.
    if (!notification.object || (shown && shown->isMediaObjectEqualTo(notification.object.get()))) updateDetailsView();
}
