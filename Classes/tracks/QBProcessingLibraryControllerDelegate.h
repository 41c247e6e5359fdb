#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

/// What a library-wide analysis tells the one who shows it: the start, progress and end of
/// each run with the run's user data ("track", "displayTitle", "progress" and the track's
/// artist, name and tempo). Main thread; every call has a default.
class QBProcessingLibraryControllerDelegate {
public:
    virtual ~QBProcessingLibraryControllerDelegate() = default;

    virtual void didStartProcessing(const platform::ValueDictionary& /*userInfo*/) {}
    virtual void didUpdateProcessingProgress(const platform::ValueDictionary& /*userInfo*/) {}
    virtual void didFinishProcessing(const platform::ValueDictionary& /*userInfo*/) {}
    /// The track an element of the list stands for; null when it stands for none. By default
    /// the element itself when it is a track.
    virtual platform::Ref<QBTrack> trackForMediaObject(platform::Object& element)
    {
        return platform::Ref<QBTrack>(dynamic_cast<QBTrack*>(&element));
    }
};
