#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Media/MediaItem.h"

#include <vector>

namespace platform {

using MediaItemArray = std::vector<Ref<MediaItem>>;

/// Items that belong together in a query's grouping (a song, an album, an artist, a genre),
/// in order; its representative item is the first. Immutable; any thread.
class PLATFORM_API MediaItemCollection : public Object {
    QB_OBJECT(MediaItemCollection)
public:
    explicit MediaItemCollection(MediaItemArray items) : _items(std::move(items)) {}
    const MediaItemArray& items() const noexcept { return _items; }
    std::size_t count() const noexcept { return _items.size(); }
    /// The first item; null for an empty collection (an empty playlist).
    Ref<MediaItem> representativeItem() const;

private:
    MediaItemArray _items;
};

}  // namespace platform
