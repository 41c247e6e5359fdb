#pragma once

namespace platform {
class UndoManager;
}

/// The application's undo manager: the one of the program's window, shared by every
/// undoable model change. Class operations only; main thread.
class QBUndoManager {
public:
    QBUndoManager() = delete;

    /// The undo manager; lives as long as the process.
    static platform::UndoManager& sharedUndoManager();
};
