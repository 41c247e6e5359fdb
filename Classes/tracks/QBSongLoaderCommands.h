#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/WeakInterface.h"

#include <string>

class Turntable;

/// What the interface asks of the song loader: copying a track's audio to the clipboard and
/// loading a media object onto a deck. The song loader adopts it and installs itself (held
/// weakly); until one is installed nothing is copied or loaded. Main thread.
class QBSongLoaderCommands {
public:
    virtual ~QBSongLoaderCommands() = default;
    /// Puts the audio file at `path` on the clipboard; false when it cannot be read.
    virtual bool copyAudioFile(const std::string& path) = 0;
    /// Loads `mediaObject` (a media object or a file URL) onto `turntable`, with undo and the
    /// loading animation, showing errors to the user when asked.
    virtual void loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                         bool showingErrors) = 0;

    /// Loads the audio file at `path` onto the inactive deck, showing errors; the loader's
    /// answer (false from a loader that loads only where it is told).
    virtual bool loadFileOnInactiveTurntable(const std::string& path)
    {
        static_cast<void>(path);
        return false;
    }

    /// The application's song loader, which it installs here itself; held weakly, so it reads as
    /// null once that has gone. Lock it for the length of a call.
    static platform::WeakInterface<QBSongLoaderCommands>& applicationLoader();
};
