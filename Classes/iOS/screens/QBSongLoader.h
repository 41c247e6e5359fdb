#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>

class Turntable;

/// The song loader as most callers use it: class methods over the shared DJTSongLoader.
/// A load is not undoable and the fly-in runs whenever it can, so those two flags are
/// accepted and change nothing. Main thread.
class QBSongLoader {
public:
    static bool loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                        bool showingErrors);
    static bool loadMediaObjectOnTurntableShowingErrorsUndoableAnimated(const platform::Value& mediaObject, Turntable& turntable,
                                                                        bool showingErrors, bool undoable, bool animated);
    static bool loadMediaObjectOfTypeOnTurntableShowingErrors(const platform::Value& mediaObject, std::uint64_t mediaType,
                                                              Turntable& turntable, bool showingErrors);
    static bool loadMediaObjectOfTypeOnTurntableShowingErrorsUndoableAnimated(const platform::Value& mediaObject,
                                                                              std::uint64_t mediaType, Turntable& turntable,
                                                                              bool showingErrors, bool undoable, bool animated);
};
