#pragma once

#include "Pellucor/model/KWTrack.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

/// The program's track interface: what decks, the queue, the history and the analysis ask of
/// a loadable track. Answered by QBTrack with defaults that the track classes override.
/// It is also what the library sees of a track. Main thread.
class Track : public KWTrack {
public:
    /// Media type bits: audio in bits 0-7, video in bits 8-15.
    static constexpr std::uint64_t kAudioMediaTypes = 0x00FF;
    static constexpr std::uint64_t kVideoMediaTypes = 0xFF00;
    /// "No request" for mediaTypeRequested.
    static constexpr std::uint64_t kAllMediaTypes = ~std::uint64_t{0};

    virtual ~Track();

    /// The track's persistent identifier (usually a number or text), or none.
    virtual platform::Value persistentID() const = 0;
    /// The identifier of the track in its source, or none.
    virtual platform::Value nativeID() const = 0;
    /// "title\tartist\tseconds" with the duration rounded; names stored settings.
    virtual std::string titleID() const = 0;
    /// The same with the duration truncated.
    virtual std::string alternateTitleID() const = 0;
    /// 32 lower-case hex digits of the MD5 of titleID; names the stored analysis.
    virtual std::string titleIDHash() const = 0;
    /// The same of alternateTitleID.
    virtual std::string alternateTitleIDHash() const = 0;
    /// The framework's media object the track wraps, or null.
    virtual platform::Ref<platform::Object> mediaObject() const = 0;
    /// Whether the wrapped media object is equal to `other`.
    virtual bool isMediaObjectEqualTo(const platform::Object* other) const = 0;
    /// Where the audio is read from.
    virtual platform::URL URL() const = 0;
    virtual void setURL(const platform::URL& url) = 0;
    /// Bookmark data that finds the file again, or empty.
    virtual platform::Data urlBookmarkData() const = 0;
    /// Where the video is read from, or an invalid URL.
    virtual platform::URL videoURL() const = 0;
    virtual void setVideoURL(const platform::URL& url) = 0;
    /// The library asset's URL, or an invalid URL.
    virtual platform::URL assetURL() const = 0;
    /// The library asset, or null.
    virtual platform::Ref<platform::Object> asset() const = 0;
    /// The exporter copying the asset, or null.
    virtual platform::Ref<platform::Object> assetExporter() const = 0;
    virtual bool assetExportError() const = 0;
    virtual void setAssetExportError(bool failed) = 0;
    virtual std::string name() const = 0;
    virtual std::string artist() const = 0;
    virtual std::string album() const = 0;
    /// Seconds.
    virtual float duration() const = 0;
    /// The artwork image, or null.
    virtual platform::Ref<platform::Object> artworkImage() const = 0;
    /// A small artwork image for lists, or null.
    virtual platform::Ref<platform::Object> smallArtworkImage() const = 0;
    /// Whether the track can be loaded now.
    virtual bool isAvailable() const = 0;
    /// Whether a failure to load it is reported to the user.
    virtual bool showLoadingError() const = 0;
    virtual void setShowLoadingError(bool show) = 0;
    /// The media type bits the track has.
    virtual std::uint64_t mediaType() const = 0;
    /// The media type bits asked for; kAllMediaTypes when nothing was asked.
    virtual std::uint64_t mediaTypeRequested() const = 0;
    virtual void setMediaTypeRequested(std::uint64_t types) = 0;
    /// The media type bits a load takes.
    virtual std::uint64_t mediaTypeToLoad() const = 0;
    /// A load replaces only the deck's audio.
    virtual bool shouldReplaceAudio() const = 0;
    /// A load replaces only the deck's video.
    virtual bool shouldReplaceVideo() const = 0;
    virtual bool isSpotifyTrack() const = 0;
    /// When the track entered its history session, or none.
    virtual platform::Value historySessionEntryStartTime() const = 0;
    /// The deck number it played on in its history session; 0 when unknown.
    virtual std::int32_t historySessionEntryTurntableNumber() const = 0;
    /// Attribute access by key, as key-value coding does it.
    virtual platform::Value objectForKey(const std::string& key) = 0;
    virtual void setObjectForKey(const platform::Value& value, const std::string& key) = 0;
    virtual void removeObjectForKey(const std::string& key) = 0;
};
