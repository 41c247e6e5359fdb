#pragma once
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"

namespace platform {
class MediaItem;
}

/// A preview of a music-library song: its file and its playback duration.
class VQMediaItemAudioPlayerItem : public VQMediaObjectAudioPlayerItem {
    QB_OBJECT(VQMediaItemAudioPlayerItem)
public:
    VQMediaItemAudioPlayerItem() = default;
    explicit VQMediaItemAudioPlayerItem(platform::Ref<platform::MediaItem> item);

    const platform::Ref<platform::MediaItem>& mediaItem() const noexcept { return _item; }
    platform::URL audioFileURL() const override;
    double duration() const override;
    /// `object` is a song with the same persistent ID.
    bool isMediaObjectEqualTo(const platform::Object* object) const override;

private:
    platform::Ref<platform::MediaItem> _item;
};
