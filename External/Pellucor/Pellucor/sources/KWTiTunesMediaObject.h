#pragma once

#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Media/MediaItem.h"

#include <mutex>

/// The media object of one music-library item: "itunes:" and the item's persistent identifier,
/// its title, file URL, duration, artist and album, and its cover picture. The identifier,
/// content type and attributes are made with the item, so threads that read them first at the
/// same time (a list and a sort) find them ready. Any thread, as its base allows.
class KWTiTunesMediaObject : public KWCMediaObject {
    QB_OBJECT(KWTiTunesMediaObject)
public:
    /// An object without an item: "itunes:0", no name, URL or attributes.
    KWTiTunesMediaObject();
    /// Keeps the item (or none) and the source; the content type follows the item's media type.
    KWTiTunesMediaObject(platform::Ref<platform::MediaItem> item, const platform::Ref<KWCMediaSource>& source);

    /// The item's title; empty without an item.
    std::string name() const override;
    /// The item's file; invalid without an item.
    platform::URL URL() const override;
    bool isAvailable() const override { return URL().isValid(); }
    /// The cover picture, at the largest size the lists show.
    platform::Ref<platform::Image> artworkImage() const override;
    /// The cover picture fitted into 340 × 200 points, loaded on the image queue like the
    /// other images (observers of "videoThumbnailImage" are told when it arrives); a song has
    /// no video picture to take.
    platform::Ref<platform::Image> videoThumbnailImage() override;

    platform::Ref<platform::MediaItem> mediaItem() const;
    void setMediaItem(platform::Ref<platform::MediaItem> item);
    using KWCMediaObject::setContentType;
    using KWCMediaObject::setMediaSource;

    /// Also sets the identifier ("itunes:<persistent identifier>"), the content type and the
    /// attributes (duration, artist and album; none without an item).
    /// The content type of a media-type mask: video for any of 0xFF00, audio for any of 0x00FF,
    /// else none.
    static std::string contentTypeForMediaType(std::uint64_t mediaType);

private:
    mutable std::mutex _itemLock;  // guards _item
    platform::Ref<platform::MediaItem> _item;
};
