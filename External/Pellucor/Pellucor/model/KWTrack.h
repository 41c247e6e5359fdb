#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

/// One playable track of the host (a library song, an imported file, a streaming track, a
/// document): what the library's queue, history and preview see of it. The host's track
/// classes answer it; the library only holds the tracks the host hands it. Main thread.
class KWTrack {
public:
    virtual ~KWTrack();

    /// The track was made from `mediaObject` (object equality).
    virtual bool isMediaObjectEqualTo(const platform::Object* mediaObject) const = 0;
    /// The library object behind the track, as a rule a KWCMediaObject; may be another kind or null.
    virtual platform::Ref<platform::Object> mediaObject() const = 0;
    /// Empty when unknown.
    virtual std::string name() const = 0;
    virtual std::string artist() const = 0;
    virtual std::string album() const = 0;
    /// Seconds.
    virtual float duration() const = 0;
    /// Null while none is known.
    virtual platform::Ref<platform::Object> smallArtworkImage() const = 0;
    virtual platform::Ref<platform::Object> artworkImage() const = 0;
    /// Where the audio lives: a file URL, a library asset URL or a streaming URI.
    virtual platform::URL URL() const = 0;
    virtual bool isAvailable() const = 0;
    /// For an entry of a history session: the wall-clock time (a date) it entered the session;
    /// none for any other track.
    virtual platform::Value historySessionEntryStartTime() const = 0;
    /// For a history entry: the deck (1 or 2) it played on; 0 when none was recorded.
    virtual std::int32_t historySessionEntryTurntableNumber() const = 0;

    /// The track an object stands for, or null.
    static KWTrack* fromValue(const platform::Value& value) { return dynamic_cast<KWTrack*>(value.asObject()); }
};
