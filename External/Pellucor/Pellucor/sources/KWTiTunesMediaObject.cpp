/*
 * Presents one music-library item as a media object. Both constructors go through the same setter,
 * which keeps the item and derives the content type, identifier and attributes from it, while the
 * title, URL and pictures are asked of the item on each call. Readers take their own reference
 * under the lock and work with it after the lock is released, so replacing the item in mid-call
 * does not take it away from them.
 */
#include "Pellucor/sources/KWTiTunesMediaObject.h"

#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaItemArtwork.h"

const platform::ClassInfo& KWTiTunesMediaObject::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTiTunesMediaObject>("KWTiTunesMediaObject", KWCMediaObject::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTiTunesMediaObject);

KWTiTunesMediaObject::KWTiTunesMediaObject() { setMediaItem(nullptr); }

KWTiTunesMediaObject::KWTiTunesMediaObject(platform::Ref<platform::MediaItem> item, const platform::Ref<KWCMediaSource>& source)
{
    setMediaSource(source);
    setMediaItem(std::move(item));
}

std::string KWTiTunesMediaObject::contentTypeForMediaType(std::uint64_t mediaType)
{
    // Video is tested first, so a mask with bits of both kinds, such as 0x0101, counts as video; a
    // mask of 0 falls through to the empty string.
    if (mediaType & platform::MediaItem::kMediaTypeAnyVideo) return std::string(platform::UniformType::kVideo);
    if (mediaType & platform::MediaItem::kMediaTypeAnyAudio) return std::string(platform::UniformType::kAudio);
    return {};
}

platform::Ref<platform::MediaItem> KWTiTunesMediaObject::mediaItem() const
{
    const std::lock_guard<std::mutex> held(_itemLock);
    return _item;
}

void KWTiTunesMediaObject::setMediaItem(platform::Ref<platform::MediaItem> item)
{
    {
        const std::lock_guard<std::mutex> held(_itemLock);
        // Copied, not moved, because the item is still read below, after the lock is released.
        _item = item;
    }
    setContentType(item ? contentTypeForMediaType(item->mediaType()) : std::string());
    setIdentifier("itunes:" + std::to_string(item ? item->persistentID() : 0));
    if (!item) {
        // Clears whatever attributes an earlier item left behind.
        setAttributes(std::nullopt);
        return;
    }
    platform::ValueDictionary attributes;
    const double duration = item->playbackDuration();
    attributes[std::string(KWCMediaObjectDurationKey)] = duration == 0.0 ? platform::Value(0) : platform::Value(duration);
    attributes[std::string(KWCMediaObjectArtistKey)] = platform::Value(item->artist());
    attributes[std::string(KWCMediaObjectAlbumKey)] = platform::Value(item->albumTitle());
    setAttributes(std::move(attributes));
}

std::string KWTiTunesMediaObject::name() const
{
    const platform::Ref<platform::MediaItem> item = mediaItem();
    return item ? item->title() : std::string();
}

platform::URL KWTiTunesMediaObject::URL() const
{
    const platform::Ref<platform::MediaItem> item = mediaItem();
    return item ? item->assetURL() : platform::URL();
}

platform::Ref<platform::Image> KWTiTunesMediaObject::artworkImage() const
{
    const platform::Ref<platform::MediaItem> item = mediaItem();
    if (!item) return nullptr;
    return item->artwork()->imageWithSize({256.0, 256.0});
}

platform::Ref<platform::Image> KWTiTunesMediaObject::videoThumbnailImage()
{
    // The item is immutable: the image queue reads its file without the object.
    return cachedImageElseLoad(videoThumbnailImageKey(), kVideoThumbnailImage, [item = mediaItem()]() -> platform::Ref<platform::Image> {
        // The item was captured when the picture was asked for, so a later change of item does not
        // affect this load.
        if (!item) return nullptr;
        return item->artwork()->imageWithSize({double(kVideoThumbnailMaxWidth), double(kVideoThumbnailMaxHeight)});
    });
}
