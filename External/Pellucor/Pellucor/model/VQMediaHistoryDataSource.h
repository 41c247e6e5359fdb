#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>

/// The host's history as the library sees it: its sessions (VQMediaHistorySession objects,
/// the current one first), observable under "sessions" with indexed changes, and the track
/// playing now. Main thread.
class VQMediaHistoryDataSource {
public:
    virtual ~VQMediaHistoryDataSource();

    virtual platform::ValueArray sessions() = 0;
    /// Ends the current session and starts a new one.
    virtual void addSession() = 0;
    /// Deletes the session and its stored data.
    virtual void removeObjectFromSessionsAtIndex(std::size_t index) = 0;
    /// The current session holds a track made from `mediaObject`.
    virtual bool containsMediaObject(const platform::Object* mediaObject) const = 0;
    /// The track playing now (a KWTrack object), observable under "currentTrack"; none here.
    virtual platform::Ref<platform::Object> currentTrack() const { return nullptr; }
};
