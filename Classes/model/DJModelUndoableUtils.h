#pragma once
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

class QBTrack;
class Turntable;
namespace platform {
class UndoManager;
}

/// Records model key-path changes with the application's undo manager, so that they can be
/// undone and redone. Class operations only; main thread.
class DJModelUndoableUtils {
public:
    DJModelUndoableUtils() = delete;

    /// Sets `value` on `object` at `keyPath` and registers the inverse change. For a deck's
    /// "startPosition" the inverse returns to where the deck was actually playing.
    static void setUndoableValue(const platform::Value& value, platform::Object& object, const std::string& keyPath,
                                 const std::optional<std::string>& actionName = std::nullopt);
    /// The same with the given undo manager.
    static void setUndoableValue(const platform::Value& value, platform::Object& object, const std::string& keyPath,
                                 const std::optional<std::string>& actionName, platform::UndoManager& manager);
    /// Loads `track` on `deck` as one undoable step named "Load (<deck number>) - <track>".
    /// Undoing it brings back the previous track with its cue points, loop, tempo, equaliser,
    /// gain, pan and effect switches. Loading onto an empty deck leaves nothing to undo.
    static void setUndoableSongTrack(const platform::Ref<QBTrack>& track, Turntable& deck);
    /// The same with the given undo manager.
    static void setUndoableSongTrack(const platform::Ref<QBTrack>& track, Turntable& deck,
                                     platform::UndoManager& manager);
    static void beginUndoGrouping();
    /// Closes a group only when one is open.
    static void endUndoGrouping();
    static bool isUndoing();
    static bool isRedoing();
    static bool isUndoingOrRedoing() { return isUndoing() || isRedoing(); }
};
