#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/WeakInterface.h"

class QBTrack;

/// What the track lists and automix ask of the track factory: the track that a media object or
/// a stored track archive stands for, and the archive of a track. The
/// track factory adopts it and installs itself (held weakly); while none is installed the
/// lists neither read nor write their files, so nothing stored is lost. Main thread.
class QBTrackArchiver {
public:
    virtual ~QBTrackArchiver() = default;
    /// The track that `mediaObject` (a media object, or a track archive dictionary) stands for,
    /// or null when none can be made from it.
    virtual platform::Ref<QBTrack> trackForMediaObject(const platform::Value& mediaObject) = 0;
    /// The archive of `track`, a dictionary of property-list values.
    virtual platform::ValueDictionary archivedTrack(const QBTrack& track) = 0;

    /// The application's track factory; held weakly. Lock it for the length of a call.
    static platform::WeakInterface<QBTrackArchiver>& installed();
};
