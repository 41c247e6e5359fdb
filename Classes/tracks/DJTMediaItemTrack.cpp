/*
 * Ties a track to a music library item and finds that item again when only stored attributes are
 * left. Most questions meet in mediaItem(): it returns the item held in the attributes, or
 * searches through findMediaItem() and writes the result back into them, although it is const. The
 * first question about the file, the export or the availability may therefore search the library
 * and change the name, artist and duration. A failed search is remembered together with the
 * library contents it was made on.
 */
#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Classes/tracks/QBAVAssetExporter.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/SystemVersion.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaQuery.h"

#include <cmath>

#include <cinttypes>
#include <cstdio>

const platform::ClassInfo& DJTMediaItemTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMediaItemTrack>("DJTMediaItemTrack", QBTrack::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMediaItemTrack);

platform::Ref<DJTMediaItemTrack> DJTMediaItemTrack::trackWithAttributes(const platform::ValueDictionary& attributes)
{
    // Only the key's presence is checked. An ID that does not parse is accepted here and leaves
    // findMediaItem() with the title and artist.
    if (!attributes.contains(kPersistentIDKey)) {
        platform::log("%@: Invalid media object attributes: %@", std::string("DJTMediaItemTrack"),
                      platform::Value(attributes).description());
        return nullptr;
    }
    auto track = platform::make<DJTMediaItemTrack>();
    for (const auto& [key, value] : attributes) track->setAttribute(key, value);
    return track;
}

platform::Ref<DJTMediaItemTrack> DJTMediaItemTrack::trackWithMediaItem(const platform::Ref<platform::MediaItem>& item)
{
    if (!item) {
        platform::log("%@: Invalid media object: %@", std::string("DJTMediaItemTrack"), std::string("(null)"));
        return nullptr;
    }
    auto track = platform::make<DJTMediaItemTrack>();
    track->setAttribute(kMediaObjectKey, platform::Value(item));
    // No persistent ID attribute is set here; persistentID() derives it from the held item when
    // asked.
    track->loadMediaItemProperties(*item);
    return track;
}

platform::Ref<platform::MediaItem> DJTMediaItemTrack::mediaItemForPersistentID(std::uint64_t persistentID)
{
    const auto query = platform::make<platform::MediaQuery>(std::vector<platform::MediaPropertyPredicate>{
        platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyPersistentID.name(), platform::Value(persistentID))});
    const platform::MediaItemArray& items = query->items();
    return items.empty() ? nullptr : items.front();
}

void DJTMediaItemTrack::loadMediaItemProperties(const platform::MediaItem& item)
{
    // The title is stored even when empty. An empty artist or album, or a duration of zero, leaves
    // the older attribute standing, so a sparse item does not wipe what an archive knew.
    setAttribute(kNameKey, platform::Value(item.title()));
    if (!item.artist().empty()) setAttribute(kArtistKey, platform::Value(item.artist()));
    if (!item.albumTitle().empty()) setAttribute(kAlbumKey, platform::Value(item.albumTitle()));
    if (item.playbackDuration() > 0.0) setAttribute(kDurationKey, platform::Value(item.playbackDuration()));
}

platform::Ref<platform::MediaItem> DJTMediaItemTrack::mediaItem() const
{
    if (const auto* stored = attribute(kMediaObjectKey).as<platform::MediaItem>()) return platform::Ref<platform::MediaItem>(const_cast<platform::MediaItem*>(stored));
    // Asked again and again while the library stays as it was, a missing item would cost a
    // search of the whole library each time.
    const platform::Ref<platform::MediaLibrary> library = platform::MediaLibrary::defaultMediaLibrary();
    const std::shared_ptr<const platform::MediaLibraryContents> contents = library ? library->contents() : nullptr;
    // The same contents object means the same miss. The test for contents matters: an empty
    // _missingIn also locks to null, and without the test a missing library would pass for a
    // remembered miss.
    if (contents && _missingIn.lock() == contents) return nullptr;
    const platform::Ref<platform::MediaItem> found = findMediaItem();
    if (!found) {
        _missingIn = contents;
        platform::log("%@: the music library has no item for %@ (%@)", std::string("DJTMediaItemTrack"), attribute(kPersistentIDKey).toString(),
                      attribute(kNameKey).toString());
        return nullptr;
    }
    _missingIn.reset();
    // What the library knows now replaces what was stored.
    auto& self = const_cast<DJTMediaItemTrack&>(*this);
    // Holding the item in the attributes lets later calls return at the top without a search.
    self.setAttribute(kMediaObjectKey, platform::Value(found));
    self.loadMediaItemProperties(*found);
    return found;
}

platform::Ref<platform::MediaItem> DJTMediaItemTrack::findMediaItem() const
{
    // An ID that does not parse, or that the library no longer knows, falls through to the title
    // search. That search needs a title; the artist merely narrows it.
    if (const auto number = persistentIDNumberForString(attribute(kPersistentIDKey).toString()))
        if (platform::Ref<platform::MediaItem> found = mediaItemForPersistentID(*number)) return found;
    const std::string name = attribute(kNameKey).toString();
    if (name.empty()) return nullptr;
    std::vector<platform::MediaPropertyPredicate> filter{
        platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyTitle.name(), platform::Value(name))};
    if (const platform::Value artist = attribute(kArtistKey); artist.isString() && !artist.asString().empty())
        filter.push_back(platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyArtist.name(), artist));
    const platform::Ref<platform::MediaQuery> query = platform::make<platform::MediaQuery>(std::move(filter));
    const platform::MediaItemArray& items = query->items();
    // Several items may share a title and artist; the last of them is taken, whereas the search by
    // ID takes the first.
    return items.empty() ? nullptr : items.back();
}

platform::Ref<platform::Object> DJTMediaItemTrack::mediaObject() const
{
    return mediaItem();
}

platform::URL DJTMediaItemTrack::assetURL() const
{
    const platform::Ref<platform::MediaItem> item = mediaItem();
    return item ? item->assetURL() : platform::URL();
}

platform::Value DJTMediaItemTrack::persistentID() const
{
    if (const platform::Value stored = attribute(kPersistentIDKey); !stored.isNone()) return stored;
    // Reads the attribute directly and not through mediaItem(), so asking for the ID does not
    // search the library.
    const auto* item = attribute(kMediaObjectKey).as<platform::MediaItem>();
    return item ? platform::Value(persistentIDStringForNumber(item->persistentID())) : platform::Value();
}

std::uint64_t DJTMediaItemTrack::mediaType() const
{
    // Worked out once and stored before the base class answers. When no item is found nothing is
    // stored, and a later call tries again.
    if (attribute(kMediaTypeKey).isNone())
        if (const platform::Ref<platform::MediaItem> item = mediaItem()) {
            std::uint64_t type = item->mediaType();
            // A type of 0x2000 alone passes this test and gains the audio bits; a type without
            // that bit stays as the item gave it.
            if (type & kHomeVideoMediaType) type |= platform::MediaItem::kMediaTypeAnyAudio;
            const_cast<DJTMediaItemTrack&>(*this).setAttribute(kMediaTypeKey, platform::Value(type));
        }
    return QBTrack::mediaType();
}

bool DJTMediaItemTrack::exportAsset() const
{
    // The floor drops the fraction: 993.5 counts as 993 and may still export, while 994.0 does
    // not.
    if (std::floor(platform::SystemVersion::current()) > kLastExportingSystemVersion) return false;
    const platform::Ref<platform::MediaItem> item = mediaItem();
    if (!item) return false;
    const std::uint64_t type = item->mediaType();
    // An item with both video and audio bits is not video only, so it can be exported. The limit
    // below is inclusive: exactly 1800 seconds still passes.
    const bool videoOnly = (type & platform::MediaItem::kMediaTypeAnyVideo) && !(type & platform::MediaItem::kMediaTypeAnyAudio);
    return !videoOnly && item->playbackDuration() <= kLongestExportedDuration;
}

platform::Ref<platform::Object> DJTMediaItemTrack::assetExporter() const
{
    if (!exportAsset()) return nullptr;
    return platform::make<QBAVAssetExporter>(platform::Ref<QBTrack>(const_cast<DJTMediaItemTrack*>(this)));
}

platform::Value DJTMediaItemTrack::valueForUndefinedKey(const platform::Key& key)
{
    // The base class's answer wins, and the library is asked only when that is none.
    if (platform::Value stored = QBTrack::valueForUndefinedKey(key); !stored.isNone()) return stored;
    const platform::Ref<platform::MediaItem> item = mediaItem();
    if (!item) return {};
    const std::string& name = key.name();
    if (name == kPersistentIDKey) return platform::Value(persistentIDStringForNumber(item->persistentID()));
    if (name == kNameKey) return platform::Value(item->title());
    if (name == kArtistKey) return platform::Value(item->artist());
    if (name == kDurationKey) return platform::Value(item->playbackDuration());
    return {};
}

std::string DJTMediaItemTrack::persistentIDStringForNumber(std::uint64_t persistentID)
{
    // 64 bits take at most 16 hexadecimal digits, plus the closing zero byte. 255 becomes "FF" and
    // 0 becomes "0".
    char text[17];
    std::snprintf(text, sizeof text, "%" PRIX64, persistentID);
    return text;
}

std::optional<std::uint64_t> DJTMediaItemTrack::persistentIDNumberForString(std::string_view text)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // At the very end of the text substr() is still valid and gives an empty view. A bare "0x"
    // leaves no digit after the prefix and is refused by the next line.
    if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") at += 2;
    if (at >= text.size() || digit(text[at]) < 0) return std::nullopt;
    std::uint64_t number = 0;
    // Reading stops at the first character that is no hexadecimal digit, so "1Fz" gives 31: first
    // 1, then 1 * 16 + 15.
    for (; at < text.size() && digit(text[at]) >= 0; ++at) {
        // The coming shift would push out the top four bits, so a set bit there ends in none.
        // Leading zeros do no harm, however many there are.
        if (number >> 60) return std::nullopt;  // a 65th bit
        number = (number << 4) | static_cast<std::uint64_t>(digit(text[at]));
    }
    return number;
}

platform::URL DJTMediaItemTrack::URL() const
{
    if (const platform::Value exported = attribute(kURLKey); !exported.isNone()) return exported.asURL();
    if (exportAsset()) return {};
    return assetURL();
}

void DJTMediaItemTrack::setURL(const platform::URL& url)
{
    // An invalid URL clears the attribute, and URL() goes back to choosing between no URL and the
    // library's file.
    setAttribute(kURLKey, url.isValid() ? platform::Value(url) : platform::Value());
}

bool DJTMediaItemTrack::isAvailable() const
{
    // Asks for the library's file and not URL(), so a track still waiting for its export counts as
    // available.
    return assetURL().isValid();
}

bool DJTMediaItemTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    const auto* track = dynamic_cast<const DJTMediaItemTrack*>(&other);
    if (track == nullptr) return QBTrack::isEqual(other);
    const platform::Value own = attribute(kPersistentIDKey), theirs = track->attribute(kPersistentIDKey);
    if (!own.isNone() && !theirs.isNone()) return own == theirs;
    // With one stored ID, the other side derives its own from the item it holds, in the text form
    // of persistentIDStringForNumber(). A track restored with "1F" thus equals one made from the
    // item numbered 31.
    if (!own.isNone()) return own == track->persistentID();
    if (!theirs.isNone()) return persistentID() == theirs;
    return QBTrack::isEqual(other);
}

std::size_t DJTMediaItemTrack::hash() const
{
    if (const platform::Value stored = attribute(kPersistentIDKey); !stored.isNone()) return stored.hash();
    return QBTrack::hash();
}
