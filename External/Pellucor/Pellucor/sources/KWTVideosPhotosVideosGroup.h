#pragma once
#include "Pellucor/sources/KWTPhotosAssetCollectionGroup.h"

/// "My Videos" of the videos source: the photo library's videos smart album (collection type
/// 2, subtype 202), newest first by creation time. Main thread.
class KWTVideosPhotosVideosGroup : public KWTPhotosAssetCollectionGroup {
    QB_OBJECT(KWTVideosPhotosVideosGroup)
public:
    KWTVideosPhotosVideosGroup() = default;
    explicit KWTVideosPhotosVideosGroup(const platform::Ref<KWCMediaSource>& source);
};
