#pragma once

#include "Classes/core/Track.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Size.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Image;
}

/// The base of the program's track classes: keeps a track's data in one attributes
/// dictionary, answers Track with defaults, and defines a track's identity (equality, hash,
/// title IDs and their MD5 hashes). Owned by whoever holds it (songs, the queue, history
/// sessions); made and changed on the main thread.
class QBTrack : public platform::Object, public Track {
    QB_OBJECT(QBTrack)
public:
    /// Attribute keys shared with the track classes and the stores.
    static inline const std::string kPersistentIDKey = "Persistent ID";
    static inline const std::string kNameKey = "Name";
    static inline const std::string kArtistKey = "Artist";
    static inline const std::string kAlbumKey = "Album";
    static inline const std::string kDurationKey = "Duration";
    static inline const std::string kURLBookmarkDataKey = "URL Bookmark Data";
    static inline const std::string kMediaObjectKey = "mediaObject";
    static inline const std::string kAssetURLKey = "assetURL";
    static inline const std::string kAssetExportErrorKey = "assetExportError";
    static inline const std::string kVideoURLKey = "videoURL";
    static inline const std::string kShowLoadingErrorKey = "showLoadingError";
    static inline const std::string kMediaTypeKey = "mediaType";
    static inline const std::string kMediaTypeRequestedKey = "mediaTypeRequested";
    static inline const std::string kPlaybackStartTimeKey = "Playback Start Time";
    static inline const std::string kPlaybackDeckNumberKey = "Playback Deck Number";

    static inline const platform::Key kVideoURL{"videoURL"};
    static inline const platform::Key kAssetExportError{"assetExportError"};
    static inline const platform::Key kShowLoadingError{"showLoadingError"};
    static inline const platform::Key kMediaTypeRequested{"mediaTypeRequested"};

    /// A track with an empty attributes dictionary.
    QBTrack() = default;

    platform::Value persistentID() const override;
    platform::Value nativeID() const override { return {}; }
    std::string titleID() const override { return titleIDWithRoundedDuration(true); }
    std::string alternateTitleID() const override { return titleIDWithRoundedDuration(false); }
    std::string titleIDHash() const override { return titleIDHashWithID(titleID()); }
    std::string alternateTitleIDHash() const override { return titleIDHashWithID(alternateTitleID()); }
    /// The title ID: trimmed lower-case title and artist (the URL's file name when both are
    /// empty) and the duration in whole seconds, rounded half away from zero or truncated.
    std::string titleIDWithRoundedDuration(bool rounded) const;
    /// 32 lower-case hex digits of the MD5 of `titleID`'s UTF-8 bytes.
    static std::string titleIDHashWithID(std::string_view titleID);

    platform::Ref<platform::Object> mediaObject() const override;
    bool isMediaObjectEqualTo(const platform::Object* other) const override;
    platform::Data urlBookmarkData() const override;
    platform::URL videoURL() const override;
    void setVideoURL(const platform::URL& url) override;
    platform::URL assetURL() const override;
    platform::Ref<platform::Object> asset() const override { return nullptr; }
    platform::Ref<platform::Object> assetExporter() const override { return nullptr; }
    bool assetExportError() const override;
    void setAssetExportError(bool failed) override;
    std::string name() const override;
    std::string artist() const override;
    std::string album() const override;
    float duration() const override;
    platform::Ref<platform::Object> artworkImage() const override { return nullptr; }
    platform::Ref<platform::Object> smallArtworkImage() const override { return artworkImage(); }
    /// `artworkImage` filling `size` (points) with its aspect ratio kept, cut centred; null
    /// when the track has no artwork image. Subclasses with artwork in several sizes may pick one.
    virtual platform::Ref<platform::Image> artworkImageWithSize(platform::Size size) const;
    bool isAvailable() const override { return true; }
    bool showLoadingError() const override;
    void setShowLoadingError(bool show) override;
    /// 255 (audio only) when unset or 0.
    std::uint64_t mediaType() const override;
    std::uint64_t mediaTypeRequested() const override;
    void setMediaTypeRequested(std::uint64_t types) override;
    std::uint64_t mediaTypeToLoad() const override;
    bool shouldReplaceAudio() const override;
    bool shouldReplaceVideo() const override;
    bool isSpotifyTrack() const override;
    /// The setting that names where the streaming service's public web pages begin (an https
    /// address); without it, kSpotifyWebPlayerAddress.
    static inline const std::string kSpotifyWebPlayerAddressKey = "SpotifyWebPlayerAddress";
    static constexpr std::string_view kSpotifyWebPlayerAddress = "https://open.spotify.com";
    /// The public web page of a streaming URI of three parts or more: "service:kind:id" gives
    /// the web pages' address, "/kind" and "/id", each part escaped. None for fewer parts, or
    /// for an empty part or one of "." or "..".
    static std::optional<platform::URL> publicURLForSpotifyURL(const platform::URL& url);
    /// A streaming track's public web page; none for other tracks.
    std::optional<platform::URL> publicURL() const;
    platform::Value historySessionEntryStartTime() const override;
    std::int32_t historySessionEntryTurntableNumber() const override;
    platform::Value objectForKey(const std::string& key) override { return valueForKey(key); }
    void setObjectForKey(const platform::Value& value, const std::string& key) override { setValueForKey(value, key); }
    /// Removes the attribute, telling the key's observers.
    void removeObjectForKey(const std::string& key) override;

    /// "Persistent ID", "Name" and "Artist" answer through their (overridable) getters ("Artist"
    /// none when empty); keys that name no property read the attributes.
    platform::Value valueForKey(const platform::Key& key) override;
    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    /// Stores in the attributes, telling the key's observers; none removes the attribute.
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;

    /// A new track of the same class holding a copy of the attributes without
    /// "showLoadingError"; null when the class cannot be made by name.
    platform::Ref<QBTrack> copy() const;
    /// Equal media objects when both tracks wrap one, else equal attributes.
    bool isEqual(const platform::Object& other) const override;
    /// Consistent with isEqual and taken only from what does not change while a track is
    /// listed: the media object's class, or the identifying attributes.
    std::size_t hash() const override;

    /// The attributes, for the track classes and the stores.
    const platform::ValueDictionary& attributes() const noexcept { return m_attributes; }

protected:
    /// Called on a new copy once it holds the copied attributes: a subclass drops cached
    /// values there, or takes its source object over. Nothing in the base.
    virtual void didCopy() {}
    /// The rule of tracks over a source object: equal URLs when both have one, else equal
    /// source objects ("mediaObject") when both have one; none when neither decides.
    static std::optional<bool> isEqualByURLOrSource(const QBTrack& a, const QBTrack& b);
    /// The hash of the URL, else the base hash: consistent with isEqualByURLOrSource.
    std::size_t hashOfURLElseBase() const;
    /// The attribute under `key`, or none.
    platform::Value attribute(const std::string& key) const;
    /// Stores an attribute; none removes it.
    void setAttribute(const std::string& key, const platform::Value& value);

private:
    platform::ValueDictionary m_attributes;
};
