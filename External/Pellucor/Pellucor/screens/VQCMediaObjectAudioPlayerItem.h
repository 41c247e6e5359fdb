#pragma once
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"

class KWCMediaObject;

/// A preview of a framework media object: its URL and its duration in whole seconds.
class VQCMediaObjectAudioPlayerItem : public VQMediaObjectAudioPlayerItem {
    QB_OBJECT(VQCMediaObjectAudioPlayerItem)
public:
    VQCMediaObjectAudioPlayerItem() = default;
    explicit VQCMediaObjectAudioPlayerItem(platform::Ref<KWCMediaObject> object);

    platform::URL audioFileURL() const override;
    double duration() const override;
    /// `object` is a media object with the same library URI.
    bool isMediaObjectEqualTo(const platform::Object* object) const override;

private:
    platform::Ref<KWCMediaObject> _object;
};
