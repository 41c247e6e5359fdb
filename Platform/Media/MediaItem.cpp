/*
 * Builds a library item from an index record and answers reads of its properties. The constructor
 * packs the texts into one string, with an end offset for each and a bit for those present.
 * `textView` cuts a text out of that string and `tag` adds whether it was there; the typed getters
 * and `valueForProperty` build on these two. The members shown are set during construction and
 * only read afterwards, so the readers take no lock.
 */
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

MediaItem::MediaItem(MusicLibraryRecord record, std::string absolutePath)
    : _path(std::move(absolutePath)),
      _persistentID(record.persistentID),
      _mediaType(record.mediaType),
      _durationSeconds(record.tags.durationSeconds),
      _addedDate(record.addedDate),
      _year(record.tags.year),
      _trackNumber(record.tags.trackNumber),
      _discNumber(record.tags.discNumber),
      _bitRate(record.tags.bitRate),
      _sampleRate(record.tags.sampleRate)
{
    MusicFileTags& tags = record.tags;
    // Done before the texts are packed, so the title's bit is always set: an untagged "01
    // Intro.flac" gets the title "01 Intro".
    if (!tags.title) tags.title = paths::deletingExtension(record.fileName());
    // The order must be that of the enum `Text`, whose values index the offsets and bits. The
    // assertion below checks only the number of entries, so two swapped entries would go
    // unnoticed.
    const std::optional<std::string>* texts[] = {&tags.title, &tags.artist, &tags.albumTitle, &tags.albumArtist,
                                                 &tags.genre, &tags.composer, &tags.grouping, &tags.comments};
    static_assert(std::size(texts) == static_cast<std::size_t>(Text::count));
    std::size_t length = 0;
    // Adding up the sizes first lets the string be reserved once rather than grown text by text.
    for (const std::optional<std::string>* text : texts) length += *text ? (*text)->size() : 0;
    _texts.reserve(length);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (*texts[i]) {
            _texts += **texts[i];
            _presentTexts = static_cast<std::uint16_t>(_presentTexts | (1U << i));
        }
        // Absent texts get an end too, equal to the one before, so that the next text's start is
        // right. Title "Aria", no artist, album "Suite": the ends are 4, 4, 9 and the bits 0, 2
        // are set.
        _textEnds[i] = static_cast<std::uint32_t>(_texts.size());
    }
}

// A text starts where the one before it ends: with ends 4, 4, 9 the album title is the 5 bytes
// from 4. The ends never decrease and stay within `_texts`, so `substr` cannot throw. The view
// points into the item and must not outlive it.
std::string_view MediaItem::textView(Text which) const noexcept
{
    const auto index = static_cast<std::size_t>(which);
    const std::uint32_t start = index == 0 ? 0 : _textEnds[index - 1];
    return std::string_view(_texts).substr(start, _textEnds[index] - start);
}

// Tells an absent text from one that is present but empty, which `textView` cannot.
std::optional<std::string_view> MediaItem::tag(Text which) const noexcept
{
    if (!(_presentTexts & (1U << static_cast<unsigned>(which)))) return std::nullopt;
    return textView(which);
}

// Computed anew on each call. Albums of the same title share an identifier whatever their artist,
// and items without an album title all share one.
std::uint64_t MediaItem::albumPersistentID() const
{
    // FNV-1a over the title, as the album grouping compares titles.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : textView(Text::albumTitle)) {
        // Without the cast, a byte above 127 could be sign-extended where `char` is signed and
        // change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // 0 is kept out of the results, so a hash of 0 becomes 1.
    return hash == 0 ? 1 : hash;
}

Value MediaItem::valueForProperty(std::string_view property) const
{
    const auto text = [this](Text which) {
        const std::optional<std::string_view> found = tag(which);
        return found ? Value(*found) : Value();
    };
    // Numbers of 0 or below mean that the file does not say, and give no value rather than a 0.
    const auto positive = [](std::int64_t number) { return number > 0 ? Value(number) : Value(); };
    const Key key(property);
    if (key == kPropertyPersistentID) return Value(_persistentID);
    if (key == kPropertyMediaType) return Value(_mediaType);
    // Needs no presence test, as the constructor makes sure of a title.
    if (key == kPropertyTitle) return Value(title());
    if (key == kPropertyAlbumTitle) return text(Text::albumTitle);
    if (key == kPropertyAlbumPersistentID) return Value(albumPersistentID());
    if (key == kPropertyArtist) return text(Text::artist);
    if (key == kPropertyAlbumArtist) return text(Text::albumArtist);
    if (key == kPropertyGenre) return text(Text::genre);
    if (key == kPropertyComposer) return text(Text::composer);
    if (key == kPropertyUserGrouping) return text(Text::grouping);
    if (key == kPropertyComments) return text(Text::comments);
    if (key == kPropertyPlaybackDuration) return Value(_durationSeconds);
    if (key == kPropertyAlbumTrackNumber) return positive(_trackNumber);
    if (key == kPropertyDiscNumber) return positive(_discNumber);
    if (key == kPropertyYear) return positive(_year);
    if (key == kPropertyBitRate) return positive(_bitRate);
    if (key == kPropertySampleRate) return positive(_sampleRate);
    // `_addedDate` counts seconds from 1970; 0 or less gives no value.
    if (key == kPropertyDateAdded) return _addedDate > 0.0 ? Value(Date::from1970(_addedDate)) : Value();
    if (key == kPropertyAssetURL) return Value(assetURL());
    if (key == kPropertyIsCloudItem || key == kPropertyIsExplicit) return Value(false);
    return Value();
}

// Only the path is handed on; the file is not read until `imageWithSize` is called.
Ref<MediaItemArtwork> MediaItem::artwork() const { return make<MediaItemArtwork>(_path); }

}  // namespace platform
