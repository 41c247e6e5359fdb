#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>

/// One DJ set the host recorded: its name and its tracks (KWTrack objects) in play order,
/// both observable on the session object under "name" and "tracks", and values stored with it.
/// The host's sessions answer it. Main thread.
class VQMediaHistorySession {
public:
    /// Attributes the library writes: the streaming playlist the set went to last, and the
    /// index in `tracks` of the last track that reached it.
    static inline const std::string kSpotifyURLKey = "spotifyURL";
    static inline const std::string kSpotifyLastTrackIndexKey = "spotifyLastTrackIndex";

    virtual ~VQMediaHistorySession();

    virtual std::string name() const = 0;
    /// Renames the session and its stored file.
    virtual void setName(const std::string& name) = 0;
    /// The entries, KWTrack objects.
    virtual platform::ValueArray tracks() = 0;
    virtual platform::Value attributeForKey(const std::string& key) = 0;
    /// None removes the value.
    virtual void setAttributeForKey(const platform::Value& value, const std::string& key) = 0;

    /// The session an object stands for, or null.
    static VQMediaHistorySession* fromValue(const platform::Value& value)
    {
        return dynamic_cast<VQMediaHistorySession*>(value.asObject());
    }
};
