#include "Platform/Media/MediaItem.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/MediaItemArtwork.h"

namespace platform {

const ClassInfo& MediaItem::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaItem>("MediaItem", Object::staticClassInfo())
                                 .readOnly(kPropertyPersistentID, &MediaItem::persistentID)
                                 .readOnly(kPropertyMediaType, &MediaItem::mediaType)
                                 .readOnly(kPropertyTitle, &MediaItem::title)
                                 .readOnly(kPropertyArtist, &MediaItem::artist)
                                 .readOnly(kPropertyAlbumTitle, &MediaItem::albumTitle)
                                 .readOnly(kPropertyAlbumPersistentID, &MediaItem::albumPersistentID)
                                 .readOnly(kPropertyAlbumArtist, &MediaItem::albumArtist)
                                 .readOnly(kPropertyGenre, &MediaItem::genre)
                                 .readOnly(kPropertyComposer, &MediaItem::composer)
                                 .readOnly(kPropertyPlaybackDuration, &MediaItem::playbackDuration)
                                 .readOnly(kPropertyAssetURL, &MediaItem::assetURL)
                                 .readOnly(kPropertyIsCloudItem, &MediaItem::isCloudItem);
    return info;
}

QB_REGISTER_CLASS(MediaItem);

MediaItem::MediaItem(MusicLibraryRecord record, std::string absolutePath) : _record(std::move(record)), _path(std::move(absolutePath)) {}

std::string MediaItem::title() const
{
    if (_record.tags.title) return *_record.tags.title;
    return paths::deletingExtension(_record.fileName());
}

std::uint64_t MediaItem::albumPersistentID() const
{
    // FNV-1a over the title, as the album grouping compares titles.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : albumTitle()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash == 0 ? 1 : hash;
}

Value MediaItem::valueForProperty(std::string_view property) const
{
    const MusicFileTags& tags = _record.tags;
    const auto text = [](const std::optional<std::string>& tag) { return tag ? Value(*tag) : Value(); };
    const auto positive = [](std::int64_t number) { return number > 0 ? Value(number) : Value(); };
    const Key key(property);
    if (key == kPropertyPersistentID) return Value(_record.persistentID);
    if (key == kPropertyMediaType) return Value(_record.mediaType);
    if (key == kPropertyTitle) return Value(title());
    if (key == kPropertyAlbumTitle) return text(tags.albumTitle);
    if (key == kPropertyAlbumPersistentID) return Value(albumPersistentID());
    if (key == kPropertyArtist) return text(tags.artist);
    if (key == kPropertyAlbumArtist) return text(tags.albumArtist);
    if (key == kPropertyGenre) return text(tags.genre);
    if (key == kPropertyComposer) return text(tags.composer);
    if (key == kPropertyUserGrouping) return text(tags.grouping);
    if (key == kPropertyComments) return text(tags.comments);
    if (key == kPropertyPlaybackDuration) return Value(tags.durationSeconds);
    if (key == kPropertyAlbumTrackNumber) return positive(tags.trackNumber);
    if (key == kPropertyDiscNumber) return positive(tags.discNumber);
    if (key == kPropertyYear) return positive(tags.year);
    if (key == kPropertyBitRate) return positive(tags.bitRate);
    if (key == kPropertySampleRate) return positive(tags.sampleRate);
    if (key == kPropertyDateAdded) return _record.addedDate > 0.0 ? Value(Date::from1970(_record.addedDate)) : Value();
    if (key == kPropertyAssetURL) return Value(assetURL());
    if (key == kPropertyIsCloudItem || key == kPropertyIsExplicit) return Value(false);
    return Value();
}

Ref<MediaItemArtwork> MediaItem::artwork() const { return make<MediaItemArtwork>(_path); }

}  // namespace platform
