#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>

/// The host's list of the files the user opened recently, as the documents screen sees it: its
/// tracks (KWTrack objects whose media object is a VQMediaDocument), newest first, observable
/// under "tracks" with indexed changes, changed on the main thread only.
class VQDocumentsMostRecentDataSource {
public:
    virtual ~VQDocumentsMostRecentDataSource();

    virtual platform::ValueArray tracks() = 0;
    /// Lists the track (a KWTrack of the host) at `index`; a track already listed moves there.
    virtual void insertObjectInTracksAtIndex(const platform::Ref<platform::Object>& track, std::size_t index) = 0;
    virtual void removeObjectFromTracksAtIndex(std::size_t index) = 0;
    virtual void moveTrackAtIndexToIndex(std::size_t from, std::size_t to) = 0;
    virtual void clear() = 0;
    virtual bool containsMediaObject(const platform::Object* mediaObject) = 0;
};
