/*
 * Finds a row's picture in a shared cache or reads it on an operation queue, then delivers it on
 * the main queue. start cancels the previous load, tries the cache, and calls load only on a miss.
 * The read fills the cache under the same key that the lookup uses, so later rows with that song
 * are served at once. Cancellation is tested both after the read and just before delivery, which
 * keeps a reused row from getting an earlier row's picture.
 */
#include "Pellucor/look/VQMediaCellArtwork.h"

#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MemoryCache.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemArtwork.h"
#include "Platform/Media/MediaItemCollection.h"

#include <exception>

using platform::Image;
using platform::Object;
using platform::Ref;

namespace {

// One cache serves all rows; it is made on first use with its count limit already set.
platform::MemoryCache& cache()
{
    static const Ref<platform::MemoryCache> shared = [] {
        auto made = platform::make<platform::MemoryCache>();
        made->setCountLimit(VQMediaCellArtwork::kCacheCountLimit);
        return made;
    }();
    return *shared;
}

/// The song whose picture a row shows: the song itself, or a collection's representative.
Ref<platform::MediaItem> songOf(Object& entity)
{
    if (auto* item = dynamic_cast<platform::MediaItem*>(&entity)) return platform::retained(item);
    if (auto* collection = dynamic_cast<platform::MediaItemCollection*>(&entity)) return collection->representativeItem();
    return nullptr;
}

// The key is built from the song, so a collection and its representative share one entry. Song 12
// with property "artwork" at side 44 gives "12/artwork@44".
std::string cacheKey(const platform::MediaItem& song, const std::string& property, double side)
{
    return std::to_string(song.persistentID()) + "/" + property + "@" + std::to_string(static_cast<long>(side));
}

}  // namespace

Ref<Image> VQMediaCellArtwork::cached(Object& entity, const std::string& property, double side)
{
    const Ref<platform::MediaItem> song = songOf(entity);
    return song ? platform::dynamicRefCast<Image>(cache().objectForKey(cacheKey(*song, property, side))) : nullptr;
}

Ref<platform::Operation> VQMediaCellArtwork::load(platform::OperationQueue& queue, Ref<Object> entity, std::string property, double side,
                                                  std::function<void(Ref<Image>)> done)
{
    // The captures are copies, so the entity and the callback outlive the row that asked for them.
    auto operation = platform::make<platform::BlockOperation>([entity, property, side, done](const platform::Operation& self) {
        Ref<Image> image;
        try {
            const Ref<platform::MediaItem> song = entity ? songOf(*entity) : nullptr;
            const auto artwork = song ? platform::dynamicRefCast<platform::MediaItemArtwork>(
                                            Ref<Object>(VQMediaItemExtensions::valueForKey(*song, property).asObject()))
                                      : nullptr;
            // A missing song or artwork leaves the picture null; that null is still passed to
            // `done` but is not cached.
            image = artwork ? artwork->imageWithSize({side, side}) : nullptr;
            if (image) cache().setObjectForKey(image, cacheKey(*song, property, side));
        } catch (const std::exception& error) {
            platform::log("VQMediaCellArtwork::load: Exception when fetching artwork image: %@", std::string(error.what()));
            return;
        }
        // The test comes after caching, so a picture whose load was cancelled during the read is
        // still kept for the next request.
        if (self.isCancelled()) return;
        // Holding the operation keeps its cancelled flag readable until the main queue runs the
        // block, and so catches a cancel made after the test above.
        const Ref<platform::Operation> watched(const_cast<platform::Operation*>(&self));
        platform::OperationQueue::main()->addOperation([watched, image, done] {
            if (!watched->isCancelled()) done(image);
        });
    });
    queue.addOperation(operation);
    return operation;
}

void VQMediaCellArtwork::clearCache()
{
    cache().removeAllObjects();
}

void VQMediaCellArtwork::start(const Ref<Object>& entity, const std::string& property, double side, std::function<void(Ref<Image>)> show)
{
    // Cancelling comes first, even when there is nothing new to load, so a row that is emptied
    // does not receive its former picture.
    cancel();
    if (!entity || property.empty()) return;
    if (const Ref<Image> picture = cached(*entity, property, side)) {
        show(picture);
        return;
    }
    _operation = load(*_queue, entity, property, side, std::move(show));
}

void VQMediaCellArtwork::cancel()
{
    if (_operation) _operation->cancel();
    _operation = nullptr;
}
