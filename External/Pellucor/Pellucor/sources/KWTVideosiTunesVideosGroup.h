#pragma once
#include "Pellucor/sources/KWTiTunesQueryGroup.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Media/MediaLibrary.h"

/// The music library's videos for the videos source: a title query over every video item,
/// without cloud items while the hiding setting is on. Turning the setting re-runs a loaded
/// query at once; library changes re-run it after the query group's delay. Main thread.
class KWTVideosiTunesVideosGroup : public KWTiTunesQueryGroup {
    QB_OBJECT(KWTVideosiTunesVideosGroup)
public:
    KWTVideosiTunesVideosGroup() = default;
    explicit KWTVideosiTunesVideosGroup(const platform::Ref<KWCMediaSource>& source);

    /// Any video type, and no cloud items while the hiding setting is on, read now.
    void updateFilterPredicates();

private:
    platform::Observation _hidingObservation;
};
