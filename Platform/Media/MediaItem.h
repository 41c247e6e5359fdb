#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Media/MusicLibraryRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class MediaItemArtwork;

/// One item of the music library: a file under the music folder as the index knows it. Its
/// properties are read by name (`valueForProperty`, also through key-value coding) or through
/// the typed getters. No item is a cloud item or explicit. Immutable; any thread.
class PLATFORM_API MediaItem final : public Object {
    QB_OBJECT(MediaItem)
public:
    /// Media-type bits: any audio kind, music, any video kind, music video, any kind.
    static constexpr std::uint64_t kMediaTypeAnyAudio = 0x00FF;
    static constexpr std::uint64_t kMediaTypeMusic = MusicLibraryRecord::kMediaTypeMusic;
    static constexpr std::uint64_t kMediaTypeAnyVideo = 0xFF00;
    static constexpr std::uint64_t kMediaTypeMusicVideo = MusicLibraryRecord::kMediaTypeMusicVideo;
    static constexpr std::uint64_t kMediaTypeAny = ~0ULL;

    // The property names.
    static inline const Key kPropertyPersistentID{"persistentID"};
    static inline const Key kPropertyMediaType{"mediaType"};
    static inline const Key kPropertyTitle{"title"};
    static inline const Key kPropertyAlbumTitle{"albumTitle"};
    static inline const Key kPropertyAlbumPersistentID{"albumPersistentID"};
    static inline const Key kPropertyArtist{"artist"};
    static inline const Key kPropertyAlbumArtist{"albumArtist"};
    static inline const Key kPropertyGenre{"genre"};
    static inline const Key kPropertyComposer{"composer"};
    static inline const Key kPropertyUserGrouping{"userGrouping"};
    static inline const Key kPropertyComments{"comments"};
    static inline const Key kPropertyPlaybackDuration{"playbackDuration"};
    static inline const Key kPropertyAlbumTrackNumber{"albumTrackNumber"};
    static inline const Key kPropertyDiscNumber{"discNumber"};
    static inline const Key kPropertyYear{"year"};
    static inline const Key kPropertyBitRate{"bitRate"};
    static inline const Key kPropertySampleRate{"sampleRate"};
    static inline const Key kPropertyDateAdded{"dateAdded"};
    static inline const Key kPropertyAssetURL{"assetURL"};
    static inline const Key kPropertyIsCloudItem{"isCloudItem"};
    static inline const Key kPropertyIsExplicit{"isExplicit"};

    /// The item of `record`, whose file lies at `absolutePath`.
    MediaItem(MusicLibraryRecord record, std::string absolutePath);

    /// The value of the named property; none for an unknown name or an absent tag.
    Value valueForProperty(std::string_view property) const;

    std::uint64_t persistentID() const noexcept { return _record.persistentID; }
    std::uint64_t mediaType() const noexcept { return _record.mediaType; }
    /// The tag, else the file's name without its extension.
    std::string title() const;
    std::string artist() const { return _record.tags.artist.value_or(""); }
    std::string albumTitle() const { return _record.tags.albumTitle.value_or(""); }
    /// The album's identifier: the same for every item the album grouping puts together (made
    /// of the album title), never 0.
    std::uint64_t albumPersistentID() const;
    std::string albumArtist() const { return _record.tags.albumArtist.value_or(""); }
    std::string genre() const { return _record.tags.genre.value_or(""); }
    std::string composer() const { return _record.tags.composer.value_or(""); }
    /// Seconds.
    double playbackDuration() const noexcept { return _record.tags.durationSeconds; }
    /// The file's URL.
    URL assetURL() const { return URL::fileURL(_path); }
    const std::string& path() const noexcept { return _path; }
    bool isCloudItem() const noexcept { return false; }
    /// The cover picture embedded in the file, read when an image is asked for.
    Ref<MediaItemArtwork> artwork() const;
    const MusicLibraryRecord& record() const noexcept { return _record; }

private:
    MusicLibraryRecord _record;
    std::string _path;
};

}  // namespace platform
