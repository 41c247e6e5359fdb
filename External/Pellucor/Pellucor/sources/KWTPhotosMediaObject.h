#pragma once
#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Media/PhotoAsset.h"

/// The media object of one photo-library asset: identifier "photos:<local identifier>", the
/// asset file's URL (what decks and the picture loading open), the video type for a video
/// (else the audio type), named by its creation date (short date and time), with its
/// duration, creation date and moment title (as the artist). Stored properties on any thread;
/// the rest as its base.
class KWTPhotosMediaObject : public KWCMediaObject {
    QB_OBJECT(KWTPhotosMediaObject)
public:
    KWTPhotosMediaObject() = default;
    KWTPhotosMediaObject(platform::PhotoAsset asset, const platform::Ref<KWCMediaSource>& source);

    const platform::PhotoAsset& asset() const noexcept { return _asset; }

private:
    platform::PhotoAsset _asset;
};
