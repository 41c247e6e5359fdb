#pragma once
#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Records what undoes each change, in groups that are undone and redone as one step.
/// A registration outside an open group forms a group of its own; nested groups join the
/// outermost one. Undoing a group runs its actions newest first; what they register goes on
/// the redo stack, and what a redo registers goes back on the undo stack. A registration made
/// outside undo and redo clears the redo stack. Owned by a window or a document; main thread.
class PLATFORM_API UndoManager {
public:
    /// Undoes one change; it registers the redo through the same manager.
    using Action = std::function<void()>;

    UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    /// Opens a group; groups nest.
    void beginUndoGrouping();
    /// Closes the innermost group; closing the outermost one puts it on its stack unless it
    /// is empty. Without an open group it logs a warning and does nothing.
    void endUndoGrouping();
    /// The number of open groups.
    int groupingLevel() const noexcept { return static_cast<int>(_openGroups); }

    /// Registers the action that undoes the change being made; a non-empty `actionName` names
    /// the group it joins.
    void registerUndo(Action action, std::string_view actionName = {});
    /// Names the open group, or, with none open, the group registered last.
    void setActionName(std::string_view actionName);

    /// Whether `undo` would do something.
    bool canUndo() const noexcept;
    /// Whether `redo` would do something.
    bool canRedo() const noexcept { return !_redoStack.empty(); }
    /// Undoes the newest group; an open outermost group is closed first. Does nothing while
    /// undoing or redoing, or while nested groups are open (with a warning).
    void undo();
    /// Redoes the group undone last.
    void redo();
    /// Whether the actions of an undo are running.
    bool isUndoing() const noexcept { return _state == State::undoing; }
    /// Whether the actions of a redo are running.
    bool isRedoing() const noexcept { return _state == State::redoing; }

    /// The name of the group `undo` would undo; empty when it has none.
    std::string undoActionName() const;
    /// The name of the group `redo` would redo; empty when it has none.
    std::string redoActionName() const;

    /// Forgets both stacks and any open group.
    void removeAllActions();

    /// The most groups each stack keeps, dropping the oldest; 0 keeps all.
    std::size_t levelsOfUndo() const noexcept { return _levels; }
    /// Sets the limit and drops what is over it at once.
    void setLevelsOfUndo(std::size_t levels);

private:
    struct Group {
        std::string name;
        std::vector<Action> actions;
    };
    enum class State : unsigned char { normal, undoing, redoing };

    std::vector<Group>& targetStack() noexcept;
    void trim(std::vector<Group>& stack) const;
    void run(std::vector<Group>& from, State state);

    std::vector<Group> _undoStack;
    std::vector<Group> _redoStack;
    Group _open;
    std::size_t _openGroups = 0;
    std::size_t _levels = 0;
    State _state = State::normal;
};

}  // namespace platform
