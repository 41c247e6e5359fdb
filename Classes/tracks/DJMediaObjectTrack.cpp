/*
 * Presents a media object of the Pellucor framework as a track. A track starts either with its
 * object or with stored attributes alone; in the second case a call of mediaObject rebuilds the
 * object from the stored identifier and installs it on a later turn of the main queue. An object
 * enters through setMediaObject, which drops the old observations, watches the new object and
 * calls updateAttributes to copy its metadata into the attributes and announce the properties read
 * from it. Getters use the object when there is one, and some fall back to QBTrack while there is
 * none.
 */
#include "Classes/tracks/DJMediaObjectTrack.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/Log.h"

#include <functional>

namespace {

constexpr std::string_view kFilePrefix = "file";
constexpr std::string_view kSpotifyPrefix = "spotify";
constexpr std::string_view kVideosPrefix = "videos";

std::string storedIdentifier(const platform::ValueDictionary& attributes)
{
    const auto found = attributes.find(QBTrack::kPersistentIDKey);
    // An absent identifier becomes an empty string, which matches none of the prefixes.
    return found == attributes.end() ? std::string() : found->second.toString();
}

// A tempo or key of -1 is the framework's "not determined".
platform::Value knownOrNone(const platform::Value& value)
{
    if (value.isNoneOrNull() || value.toInt64() == KWCMetadataNotFound) return {};
    return value;
}

}  // namespace

const platform::ClassInfo& DJMediaObjectTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJMediaObjectTrack>("DJMediaObjectTrack", QBTrack::staticClassInfo())
                                 .readOnly("isObservingArtworkImage", &DJMediaObjectTrack::isObservingArtworkImage)
                                 .readOnly("isObservingSmallArtworkImage", &DJMediaObjectTrack::isObservingSmallArtworkImage);
    return info;
}

QB_REGISTER_CLASS(DJMediaObjectTrack);

DJMediaObjectTrack::~DJMediaObjectTrack() = default;

platform::Ref<DJMediaObjectTrack> DJMediaObjectTrack::trackWithMediaObject(const platform::Value& mediaObject)
{
    const platform::Ref<KWCMediaObject> object = platform::dynamicRefCast<KWCMediaObject>(mediaObject.objectRef());
    if (!object) {
        platform::log("%@: Invalid media object: %@", std::string("DJMediaObjectTrack"), mediaObject.description());
        return nullptr;
    }
    auto track = platform::make<DJMediaObjectTrack>();
    track->setMediaObject(object);
    return track;
}

platform::Ref<DJMediaObjectTrack> DJMediaObjectTrack::trackWithAttributes(const platform::ValueDictionary& attributes)
{
    const std::string identifier = storedIdentifier(attributes);
    // Only identifiers that restoredMediaObject can handle are accepted, so the two lists of
    // prefixes must stay the same.
    const bool known = identifier.starts_with(kFilePrefix) || identifier.starts_with(kSpotifyPrefix) ||
                       identifier.starts_with(kVideosPrefix);
    if (!known) {
        platform::log("%@: Invalid media object attributes: %@", std::string("DJMediaObjectTrack"),
                      platform::Value(attributes).description());
        return nullptr;
    }
    auto track = platform::make<DJMediaObjectTrack>();
    // Just stored: no object is made or observed until mediaObject is asked.
    for (const auto& [key, value] : attributes) track->setAttribute(key, value);
    return track;
}

platform::Ref<KWCMediaObject> DJMediaObjectTrack::storedMediaObject() const
{
    // Null when the attribute is absent or holds something else. Getters that go through here do
    // not start a restore, as mediaObject does.
    return platform::dynamicRefCast<KWCMediaObject>(attribute(kMediaObjectKey).objectRef());
}

void DJMediaObjectTrack::setMediaObject(const platform::Ref<KWCMediaObject>& mediaObject)
{
    // The old object's observations go first, so none of its changes reach this track after the
    // switch; the cached media type belonged to it as well.
    _largeImageObservation.reset();
    _smallImageObservation.reset();
    _attributesObservation.reset();
    _mediaType.reset();
    {
        // The notice spans only this block, so observers hear of the new object before
        // updateAttributes announces what depends on it.
        const platform::ChangeNotice notice(*this, platform::Key(kMediaObjectKey));
        setAttribute(kMediaObjectKey, mediaObject ? platform::Value(mediaObject) : platform::Value());
    }
    if (mediaObject) {
        // Held weakly, so the observation does not keep the track alive.
        const platform::Weak<DJMediaObjectTrack> weak(this);
        _attributesObservation = mediaObject->observe(platform::KeyPath(KWCMediaObject::kAttributes.name()), platform::Observe::none,
                                                      [weak](const platform::Change&) {
                                                          if (const auto track = weak.lock()) track->updateAttributes();
                                                      });
    }
    updateAttributes();
}

void DJMediaObjectTrack::updateAttributes()
{
    // For properties computed from the object on reading: nothing is stored, observers are only
    // told to read again.
    const auto announce = [this](const platform::Key& key) {
        willChangeValueForKey(key);
        didChangeValueForKey(key);
    };
    announce(kIsAvailable);
    announce(kExplicitContent);
    if (const platform::Ref<KWCMediaObject> object = storedMediaObject()) {
        const auto store = [this](const platform::Key& key, const std::string& attributeKey, const platform::Value& value) {
            const platform::ChangeNotice notice(*this, key);
            setAttribute(attributeKey, value);
        };
        // A missing or empty value is skipped, so the attribute stored earlier survives an object
        // that has not loaded its metadata yet.
        if (const platform::Value seconds = object->duration(); !seconds.isNoneOrNull()) store(kDuration, kDurationKey, seconds);
        if (const std::string title = object->name(); !title.empty()) store(kName, kNameKey, title);
        if (const std::string performer = object->artist(); !performer.empty()) store(kArtist, kArtistKey, performer);
        if (const std::string record = object->album(); !record.empty()) store(kAlbum, kAlbumKey, record);
    }
    announce(kArtworkImage);
    announce(kSmallArtworkImage);
}

platform::Ref<KWCMediaObject> DJMediaObjectTrack::restoredMediaObject() const
{
    const std::string identifier = attribute(kPersistentIDKey).toString();
    if (identifier.starts_with(kFilePrefix)) {
        const platform::Data bookmark = attribute(kURLBookmarkDataKey).asData();
        // A file is restored from its bookmark, not from the identifier, so without one there is
        // no object.
        if (bookmark.empty()) return nullptr;
        return KWCFileSystemMediaObject::fileSystemMediaObjectFromURLBookmarkData(bookmark);
    }
    if (identifier.starts_with(kSpotifyPrefix))
        return platform::make<KWCSpotifyMediaObject>(platform::URL::fromString(identifier), nullptr);
    if (identifier.starts_with(kVideosPrefix)) {
        // These are looked up in a source of the shared library; a missing library or source gives
        // null.
        const auto library = KWCPellucor::sharedLibrary();
        const auto source = library ? library->mediaSourceForIdentifier(kVideosPrefix) : nullptr;
        return source ? source->mediaObjectForIdentifier(identifier) : nullptr;
    }
    return nullptr;
}

platform::Ref<platform::Object> DJMediaObjectTrack::mediaObject() const
{
    if (platform::Ref<KWCMediaObject> stored = storedMediaObject()) return stored;
    // One restore at a time: calls made before the queued block runs get null instead of queuing
    // another.
    if (_restoring || attribute(kPersistentIDKey).isNone()) return nullptr;
    platform::Ref<KWCMediaObject> restored = restoredMediaObject();
    // Returning before the flag is set lets the next call try again after a failure.
    if (!restored) return nullptr;
    // Set on the next turn, so that the caller that asked sees no change under its feet. The
    // stored identifier goes only when the object is in place, so a track archived meanwhile
    // keeps it.
    _restoring = true;
    const platform::Weak<DJMediaObjectTrack> weak(const_cast<DJMediaObjectTrack*>(this));
    platform::mainQueue().async([weak, restored] {
        const auto track = weak.lock();
        if (!track) return;
        track->_restoring = false;
        track->setAttribute(kPersistentIDKey, platform::Value());
        track->setMediaObject(restored);
    });
    // The object arrives with the change notice in setMediaObject, so a caller has to observe
    // kMediaObjectKey or ask again.
    return nullptr;
}

platform::URL DJMediaObjectTrack::URL() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    return object ? object->URL() : platform::URL();
}

// The URL comes from the media object, so a value set here has no effect.
void DJMediaObjectTrack::setURL(const platform::URL&) {}

platform::Value DJMediaObjectTrack::persistentID() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    // While the track is not restored the base class answers; with an object, its URI does, or
    // none when that is not valid.
    if (!object) return QBTrack::persistentID();
    const platform::URL uri = object->pellucorURI();
    return uri.isValid() ? platform::Value(uri.absoluteString()) : platform::Value();
}

platform::Value DJMediaObjectTrack::nativeID() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    return object ? platform::Value(object->identifier()) : platform::Value();
}

platform::Data DJMediaObjectTrack::urlBookmarkData() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    if (!object) return QBTrack::urlBookmarkData();
    // Only a file-system object has a file to bookmark; others, and a bookmark that cannot be
    // made, give empty data.
    if (!dynamic_cast<const KWCFileSystemMediaObject*>(object.get())) return {};
    const platform::URL url = object->URL();
    if (!url.isFileURL()) return {};
    platform::Result<platform::Data> bookmark = platform::FileBookmark::make(url.path());
    return bookmark ? std::move(*bookmark) : platform::Data();
}

float DJMediaObjectTrack::duration() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    if (!object) return QBTrack::duration();
    return object->duration().toFloat();
}

void DJMediaObjectTrack::observeImage(platform::Observation& observation, const platform::Key& key) const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    // An active observation is left alone, so repeated reads of an image add no second observer;
    // setMediaObject resets it for a new object.
    if (!object || observation.isActive()) return;
    const platform::Weak<DJMediaObjectTrack> weak(const_cast<DJMediaObjectTrack*>(this));
    observation = object->observe(platform::KeyPath(key.name()), platform::Observe::none, [weak](const platform::Change&) {
        if (const auto track = weak.lock()) track->updateAttributes();
    });
}

platform::Ref<platform::Object> DJMediaObjectTrack::artworkImage() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    if (!object) return nullptr;
    // Observed before the image is asked for, so one that arrives during the request is not
    // missed.
    observeImage(_largeImageObservation, KWCMediaObject::kLargeImage);
    return object->largeImage();
}

platform::Ref<platform::Object> DJMediaObjectTrack::smallArtworkImage() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    if (!object) return nullptr;
    platform::Ref<platform::Image> image = object->smallImage();
    if (!image) observeImage(_smallImageObservation, KWCMediaObject::kSmallImage);
    return image;
}

bool DJMediaObjectTrack::isAvailable() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    return object && object->isAvailable();
}

std::uint64_t DJMediaObjectTrack::mediaType() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    if (!object) return QBTrack::mediaType();
    // Worked out on the first read and kept until setMediaObject clears it.
    if (!_mediaType) {
        const bool audio = object->hasAudio(), video = object->hasVideo();
        _mediaType = (audio ? kAudioMediaTypes : 0) | (video ? kVideoMediaTypes : 0);
    }
    // An object that reports neither audio nor video counts as audio; the cache keeps the 0.
    return *_mediaType == 0 ? kAudioMediaTypes : *_mediaType;
}

platform::Value DJMediaObjectTrack::BPM() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    return object ? knownOrNone(object->bpm()) : platform::Value();
}

platform::Value DJMediaObjectTrack::Key() const
{
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    return object ? knownOrNone(object->key()) : platform::Value();
}

platform::Value DJMediaObjectTrack::valueForKey(const platform::Key& key)
{
    // These two names are caught before the base class's lookup, so reads by key give the same
    // filtered values as the methods.
    if (key.name() == "BPM") return BPM();
    if (key.name() == "Key") return Key();
    return QBTrack::valueForKey(key);
}

platform::Value DJMediaObjectTrack::valueForUndefinedKey(const platform::Key& key)
{
    platform::Value value = QBTrack::valueForUndefinedKey(key);
    if (!value.isNone() || key.name().empty()) return value;
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    if (!object) return {};
    const std::optional<platform::ValueDictionary> attributes = object->attributes();
    if (!attributes) return {};
    std::string name = key.name();
    // Attribute names are tried with a small first letter: Genre is looked up as genre, and the
    // rest of the name stays as it is.
    if (name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
    const auto found = attributes->find(name);
    return found == attributes->end() ? platform::Value() : found->second;
}

void DJMediaObjectTrack::didCopy()
{
    // The copy observes the media object itself.
    const platform::Ref<KWCMediaObject> object = storedMediaObject();
    // The object was read above, before this clears it, and goes back in through setMediaObject,
    // which sets up the observation for the copy.
    setAttribute(kMediaObjectKey, platform::Value());
    if (object) setMediaObject(object);
}

bool DJMediaObjectTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    const auto* track = dynamic_cast<const DJMediaObjectTrack*>(&other);
    if (track == nullptr) return QBTrack::isEqual(other);
    // Neither URLs nor sources decide while a track is not restored: the stored identity does.
    if (const std::optional<bool> decided = isEqualByURLOrSource(*this, *track)) return *decided;
    return QBTrack::isEqual(other);
}

std::size_t DJMediaObjectTrack::hash() const
{
    // Has to agree with isEqual: two tracks that compare equal must give the same hash, or hashed
    // collections lose them.
    return hashOfURLElseBase();
}
