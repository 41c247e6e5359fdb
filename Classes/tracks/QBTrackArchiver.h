#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/WeakInterface.h"

class QBTrack;

/// How the track lists and automix make tracks from what they store and store tracks: through
/// the track factory, or through a stand-in a test installs (held weakly). Main thread.
class QBTrackArchiver {
public:
    virtual ~QBTrackArchiver() = default;
    /// The track that `mediaObject` (a media object, or a track archive dictionary) stands for,
    /// or null when none can be made from it.
    virtual platform::Ref<QBTrack> trackForMediaObject(const platform::Value& mediaObject) = 0;
    /// The archive of `track`, a dictionary of property-list values.
    virtual platform::ValueDictionary archivedTrack(const QBTrack& track) = 0;

    /// A stand-in for the track factory; held weakly.
    static platform::WeakInterface<QBTrackArchiver>& installed();
    /// The installed stand-in's answer, else the track factory's.
    static platform::Ref<QBTrack> track(const platform::Value& mediaObject);
    static platform::ValueDictionary archive(const QBTrack& track);
};
