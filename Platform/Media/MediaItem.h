#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Media/MusicLibraryRecord.h"

#include <array>
#include <cstdint>
#include <optional>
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

    std::uint64_t persistentID() const noexcept { return _persistentID; }
    std::uint64_t mediaType() const noexcept { return _mediaType; }
    /// The tag, else the file's name without its extension.
    std::string title() const { return text(Text::title); }
    std::string artist() const { return text(Text::artist); }
    std::string albumTitle() const { return text(Text::albumTitle); }
    /// The album's identifier: the same for every item the album grouping puts together (made
    /// of the album title), never 0.
    std::uint64_t albumPersistentID() const;
    std::string albumArtist() const { return text(Text::albumArtist); }
    std::string genre() const { return text(Text::genre); }
    std::string composer() const { return text(Text::composer); }
    /// Seconds.
    double playbackDuration() const noexcept { return _durationSeconds; }
    /// 0 when the file does not say.
    std::int64_t albumTrackNumber() const noexcept { return _trackNumber; }
    std::int64_t discNumber() const noexcept { return _discNumber; }
    /// The file's URL.
    URL assetURL() const { return URL::fileURL(_path); }
    const std::string& path() const noexcept { return _path; }
    bool isCloudItem() const noexcept { return false; }
    /// The cover picture embedded in the file, read when an image is asked for.
    Ref<MediaItemArtwork> artwork() const;

private:
    /// The texts, one after another in `_texts`: a library of 100,000 items holds them in one
    /// allocation each rather than one per tag.
    enum class Text : std::uint8_t { title, artist, albumTitle, albumArtist, genre, composer, grouping, comments, count };
    /// The text, empty when absent.
    std::string text(Text which) const { return std::string(textView(which)); }
    std::string_view textView(Text which) const noexcept;
    /// None when the file has no such tag (the title is always there).
    std::optional<std::string_view> tag(Text which) const noexcept;

    std::string _path;
    std::string _texts;
    std::array<std::uint32_t, static_cast<std::size_t>(Text::count)> _textEnds{};
    std::uint16_t _presentTexts = 0;
    std::uint64_t _persistentID;
    std::uint64_t _mediaType;
    double _durationSeconds;
    double _addedDate;
    std::int64_t _year;
    std::int64_t _trackNumber;
    std::int64_t _discNumber;
    std::int64_t _bitRate;
    std::int64_t _sampleRate;
};

}  // namespace platform
