#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemCollection.h"

#include <cstdint>
#include <string>
#include <string_view>

/// The typed readings of music-library items and collections that the songs list sorts and
/// sections by and its rows show, with the names they use ("bpm", "key", "title", "artist",
/// "time", "duration", "explicitContent", "albumTitle", "artwork").
namespace VQMediaItemExtensions {

/// The shared extended-info data source's tempo for the item; none without a data source.
platform::Value bpm(platform::MediaItem& item);
/// The same source's key for the item; none without a data source.
platform::Value key(platform::MediaItem& item);
/// The playback duration in seconds, as a number.
platform::Value time(const platform::MediaItem& item);
/// The duration as "mm:ss", or "hh:mm:ss" from an hour on, truncated to whole seconds.
std::string duration(const platform::MediaItem& item);
std::string durationText(double seconds);
bool explicitContent(const platform::MediaItem& item);
/// The item's value for one of the names above or any item property; none for others.
platform::Value valueForKey(platform::MediaItem& item, std::string_view key);

/// A list row's value of `key`: a song's through `valueForKey`, any other object's (a
/// collection, a playlist, a media object) by key-value coding; none for an empty key.
platform::Value valueOfEntity(platform::Object& entity, std::string_view key);

/// The album title of the collection's representative item.
std::string albumTitle(const platform::MediaItemCollection& collection);
/// The integer tempo of the representative item; 0 when it has none.
std::int64_t bpm(const platform::MediaItemCollection& collection);

}  // namespace VQMediaItemExtensions
