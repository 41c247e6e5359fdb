#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>

/// The host's play queue as the library sees it: its tracks (KWTrack objects) in order,
/// observable under "tracks" with indexed changes, changed on the main thread only.
class VQMediaQueueDataSource {
public:
    virtual ~VQMediaQueueDataSource();

    virtual platform::ValueArray tracks() = 0;
    virtual void removeObjectFromTracksAtIndex(std::size_t index) = 0;
    virtual void moveTrackAtIndexToIndex(std::size_t from, std::size_t to) = 0;
    virtual void clear() = 0;
    virtual bool containsMediaObject(const platform::Object* mediaObject) = 0;
};
