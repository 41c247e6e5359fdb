#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Observation.h"

class KWCMediaObject;

/// A track over one of the framework's media objects (a file, a video, a streaming track).
/// It observes the object and mirrors its name, artist, album and duration into its
/// attributes, so observers of the track hear of changes. A track restored from a stored
/// "Persistent ID" finds or remakes its media object the first time it is asked for it and
/// sets it on the next turn of the main queue. Main thread.
class DJMediaObjectTrack : public QBTrack {
    QB_OBJECT(DJMediaObjectTrack)
public:
    static inline const platform::Key kIsAvailable{"isAvailable"};
    static inline const platform::Key kExplicitContent{"explicitContent"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kArtist{"artist"};
    static inline const platform::Key kAlbum{"album"};
    static inline const platform::Key kArtworkImage{"artworkImage"};
    static inline const platform::Key kSmallArtworkImage{"smallArtworkImage"};

    /// For the class registry and copies: a track without a media object.
    DJMediaObjectTrack() = default;
    ~DJMediaObjectTrack() override;

    /// The track of `mediaObject`; null and one log line when it is no framework media object.
    static platform::Ref<DJMediaObjectTrack> trackWithMediaObject(const platform::Value& mediaObject);
    /// The track of a stored dictionary whose "Persistent ID" begins "file", "spotify" or
    /// "videos"; null and one log line otherwise.
    static platform::Ref<DJMediaObjectTrack> trackWithAttributes(const platform::ValueDictionary& attributes);

    /// Replaces the media object (none clears it), moves the observations over and updates
    /// the attributes.
    void setMediaObject(const platform::Ref<KWCMediaObject>& mediaObject);
    /// Announces availability, the metadata (stored as attributes) and the artwork.
    void updateAttributes();

    /// The media object; none while a stored one is being restored, or when it cannot be.
    platform::Ref<platform::Object> mediaObject() const override;
    platform::URL URL() const override;
    /// A track is found by its media object: the URL is the object's.
    void setURL(const platform::URL& url) override;
    /// The media object's URI; the stored "Persistent ID" while there is no object.
    platform::Value persistentID() const override;
    platform::Value nativeID() const override;
    /// Bookmark data of a file object's URL; the stored data while there is no object.
    platform::Data urlBookmarkData() const override;
    /// The media object's duration; the stored one while there is no object.
    float duration() const override;
    platform::Ref<platform::Object> artworkImage() const override;
    platform::Ref<platform::Object> smallArtworkImage() const override;
    bool isAvailable() const override;
    /// From the media object's audio and video, worked out once.
    std::uint64_t mediaType() const override;
    /// The media object's tempo, or none when it is not known.
    platform::Value BPM() const;
    /// The media object's key number, or none when it is not known.
    platform::Value Key() const;

    bool isObservingArtworkImage() const noexcept { return _largeImageObservation.isActive(); }
    bool isObservingSmallArtworkImage() const noexcept { return _smallImageObservation.isActive(); }

    /// "BPM" and "Key" answer through `BPM` and `Key`.
    platform::Value valueForKey(const platform::Key& key) override;
    /// The attribute; else the media object's attribute of the key with its first letter in
    /// lower case ("Album" reads "album").
    platform::Value valueForUndefinedKey(const platform::Key& key) override;

    /// With another track over a media object: equal URLs, else equal media objects; else
    /// the base rule.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

protected:
    void didCopy() override;
    /// The stored object as a framework media object, or null.
    platform::Ref<KWCMediaObject> storedMediaObject() const;
    /// Makes the media object a stored "Persistent ID" names, or null.
    virtual platform::Ref<KWCMediaObject> restoredMediaObject() const;

private:
    /// Observes the media object's "largeImage" or "smallImage" from the first time the
    /// artwork is asked for.
    void observeImage(platform::Observation& observation, const platform::Key& key) const;

    platform::Observation _attributesObservation;
    mutable platform::Observation _largeImageObservation;
    mutable platform::Observation _smallImageObservation;
    mutable bool _restoring = false;
    mutable std::optional<std::uint64_t> _mediaType;
};
