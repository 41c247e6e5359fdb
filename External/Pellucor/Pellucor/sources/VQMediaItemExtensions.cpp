/*
 * Derives display and lookup values for library items and collections. The general lookup by name
 * takes any entity and passes library items to the item lookup, which answers the names computed
 * here and leaves the rest to the item's own properties. Tempo and key are asked of a shared data
 * source, and the collection helpers answer from one representative item.
 */
#include "Pellucor/sources/VQMediaItemExtensions.h"

#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Media/MediaItemArtwork.h"

#include <cstdio>

namespace VQMediaItemExtensions {

platform::Value bpm(platform::MediaItem& item)
{
    const auto source = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return source ? source->bpmForMediaObject(item) : platform::Value();
}

platform::Value key(platform::MediaItem& item)
{
    const auto source = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return source ? source->keyForMediaObject(item) : platform::Value();
}

platform::Value time(const platform::MediaItem& item) { return platform::Value(item.playbackDuration()); }

std::string durationText(double seconds)
{
    // Fractions are dropped; negative values and NaN fail the comparison and count as 0.
    const long total = seconds > 0.0 ? static_cast<long>(seconds) : 0;
    char text[32];
    // The hours appear from 3600 seconds on: 215.9 gives "03:35", 3599 gives "59:59" and 3600
    // gives "01:00:00".
    if (total < 3600) std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
    else std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

std::string duration(const platform::MediaItem& item) { return durationText(item.playbackDuration()); }

bool explicitContent(const platform::MediaItem& item) { return item.valueForProperty("isExplicit").toBool(); }

platform::Value valueForKey(platform::MediaItem& item, std::string_view name)
{
    // The computed names are tested first, so they win over a property of the same name.
    if (name == "bpm") return bpm(item);
    if (name == "key") return key(item);
    if (name == "time") return time(item);
    if (name == "duration") return platform::Value(duration(item));
    if (name == "explicitContent") return platform::Value(explicitContent(item));
    if (name == "artwork") return platform::Value(item.artwork());
    return item.valueForProperty(name);
}

platform::Value valueOfEntity(platform::Object& entity, std::string_view key)
{
    if (key.empty()) return {};
    // Items must leave the general path here, or the computed names would not be consulted.
    if (auto* item = dynamic_cast<platform::MediaItem*>(&entity)) return valueForKey(*item, key);
    return entity.valueForKey(platform::Key(key));
}

std::string albumTitle(const platform::MediaItemCollection& collection)
{
    const auto item = collection.representativeItem();
    return item ? item->albumTitle() : std::string();
}

std::int64_t bpm(const platform::MediaItemCollection& collection)
{
    const auto item = collection.representativeItem();
    // A collection without a representative item reports 0.
    return item ? bpm(*item).toInt64() : 0;
}

}  // namespace VQMediaItemExtensions
