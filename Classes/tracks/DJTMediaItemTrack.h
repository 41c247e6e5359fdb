#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// A track over an item of the music library, kept by the library's persistent ID. Restored
/// from a stored archive it finds its item again when first asked, by the persistent ID, else
/// by title and artist, and keeps the stored name, artist and duration when nothing matches.
/// A track the library has no item for asks again only once the library's contents changed.
/// On old systems (`platform::SystemVersion`) the item is first exported into a
/// cache file. Main thread.
class DJTMediaItemTrack : public QBTrack {
    QB_OBJECT(DJTMediaItemTrack)
public:
    static inline const std::string kURLKey = "URL";
    static inline const std::string kBPMKey = "BPM";

    /// Systems up to this version play a library item from an exported copy.
    static constexpr double kLastExportingSystemVersion = 993.0;
    /// The media-type bit of a home video, which also plays as audio.
    static constexpr std::uint64_t kHomeVideoMediaType = 0x2000;
    /// Items longer than this (seconds) are never exported.
    static constexpr double kLongestExportedDuration = 1800.0;

    DJTMediaItemTrack() = default;

    /// The track of `item` with its title, artist, album, duration and tempo; null and one log
    /// line without an item.
    static platform::Ref<DJTMediaItemTrack> trackWithMediaItem(const platform::Ref<platform::MediaItem>& item);
    /// The default library's item of that persistent ID, or null.
    static platform::Ref<platform::MediaItem> mediaItemForPersistentID(std::uint64_t persistentID);

    /// The track of a stored dictionary that holds "Persistent ID"; null and one log line
    /// otherwise.
    static platform::Ref<DJTMediaItemTrack> trackWithAttributes(const platform::ValueDictionary& attributes);

    /// A persistent ID as the library writes it: upper-case hexadecimal without leading zeros.
    static std::string persistentIDStringForNumber(std::uint64_t persistentID);
    /// The number a hexadecimal persistent ID string stands for; none when the string does not
    /// begin with a hexadecimal digit or the number does not fit in 64 bits.
    static std::optional<std::uint64_t> persistentIDNumberForString(std::string_view text);

    /// The item, found on the first question.
    platform::Ref<platform::Object> mediaObject() const override;
    platform::Ref<platform::MediaItem> mediaItem() const;
    /// The "URL" attribute (set after an export); else none while the item must be exported
    /// first; else the item's file.
    platform::URL URL() const override;
    void setURL(const platform::URL& url) override;
    platform::URL assetURL() const override;
    /// The stored persistent ID, else the item's.
    platform::Value persistentID() const override;
    /// The item is found and has a file.
    bool isAvailable() const override;
    /// The item's media type (a home video counts as audio too), once.
    std::uint64_t mediaType() const override;
    /// Whether the item must be copied into a cache file before it plays: an old system, not
    /// video only, at most 30 minutes long.
    bool exportAsset() const;
    /// A new exporter when `exportAsset`, else null.
    platform::Ref<platform::Object> assetExporter() const override;
    /// The item answers "Persistent ID", "Name", "Artist" and "Duration" the attributes lack.
    platform::Value valueForUndefinedKey(const platform::Key& key) override;

    /// With another music-library track: the stored persistent IDs; else the base rule.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    void loadMediaItemProperties(const platform::MediaItem& item);
    platform::Ref<platform::MediaItem> findMediaItem() const;

    /// The library's contents when they last held no item for this track.
    mutable std::weak_ptr<const platform::MediaLibraryContents> _missingIn;
};
