/*
 * Wraps a music-library song for the preview player, answering for its file, length and identity
 * from the song it holds.
 */
#include "Pellucor/screens/VQMediaItemAudioPlayerItem.h"

#include "Platform/Media/MediaItem.h"

const platform::ClassInfo& VQMediaItemAudioPlayerItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemAudioPlayerItem>("VQMediaItemAudioPlayerItem", VQMediaObjectAudioPlayerItem::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemAudioPlayerItem);

VQMediaItemAudioPlayerItem::VQMediaItemAudioPlayerItem(platform::Ref<platform::MediaItem> item) : _item(std::move(item))
{
    // Reads the member, because the parameter has already been moved from.
    setMediaObject(platform::Value(_item));
}

platform::URL VQMediaItemAudioPlayerItem::audioFileURL() const { return _item ? _item->assetURL() : platform::URL(); }

double VQMediaItemAudioPlayerItem::duration() const { return _item ? _item->playbackDuration() : 0.0; }

bool VQMediaItemAudioPlayerItem::isMediaObjectEqualTo(const platform::Object* object) const
{
    // A null object or one of another class fails the cast and is unequal. Without a song of its
    // own this item equals nothing, not even null.
    const auto* other = dynamic_cast<const platform::MediaItem*>(object);
    return _item && other && other->persistentID() == _item->persistentID();
}
