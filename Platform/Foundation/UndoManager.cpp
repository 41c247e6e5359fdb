/*
 * Keeps two stacks of action groups and moves work between them. A registration joins the open
 * group or forms its own, and a finished group lands on the stack that the current state selects.
 * Undo and redo take one group off their stack and run its actions with that state set, so what
 * the actions register is gathered into the opposite step. Both return at once unless the state is
 * normal, so a running step can't start another.
 */
#include "Platform/Foundation/UndoManager.h"

#include "Platform/Foundation/Log.h"

#include <utility>

namespace platform {

// A redo records onto the undo stack, just as an ordinary change does.
std::vector<UndoManager::Group>& UndoManager::targetStack() noexcept
{
    return _state == State::undoing ? _redoStack : _undoStack;
}

void UndoManager::trim(std::vector<Group>& stack) const
{
    // With 3 levels and 5 groups, the 2 at the front go, which are the oldest.
    if (_levels > 0 && stack.size() > _levels)
        stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - _levels));
}

void UndoManager::beginUndoGrouping() { ++_openGroups; }

void UndoManager::endUndoGrouping()
{
    if (_openGroups == 0) {
        log("Warning: an undo group was closed that was not open");
        return;
    }
    if (--_openGroups > 0) return;
    Group closed = std::exchange(_open, Group{});
    if (closed.actions.empty()) return;
    std::vector<Group>& stack = targetStack();
    stack.push_back(std::move(closed));
    trim(stack);
}

void UndoManager::registerUndo(Action action, std::string_view actionName)
{
    if (!action) return;
    // While a step runs the state is not normal, so the redo groups still waiting survive its
    // registrations.
    if (_state == State::normal) _redoStack.clear();
    if (_openGroups > 0) {
        _open.actions.push_back(std::move(action));
        if (!actionName.empty()) _open.name = actionName;
        return;
    }
    std::vector<Group>& stack = targetStack();
    stack.push_back(Group{std::string(actionName), {}});
    stack.back().actions.push_back(std::move(action));
    trim(stack);
}

void UndoManager::setActionName(std::string_view actionName)
{
    if (_openGroups > 0) {
        _open.name = actionName;
    } else if (!targetStack().empty()) {
        targetStack().back().name = actionName;
    }
}

bool UndoManager::canUndo() const noexcept
{
    return !_undoStack.empty() || (_openGroups == 1 && _state == State::normal && !_open.actions.empty());
}

std::string UndoManager::undoActionName() const
{
    if (_openGroups == 1 && _state == State::normal && !_open.actions.empty()) return _open.name;
    return _undoStack.empty() ? std::string() : _undoStack.back().name;
}

std::string UndoManager::redoActionName() const
{
    return _redoStack.empty() ? std::string() : _redoStack.back().name;
}

void UndoManager::undo()
{
    if (_state != State::normal) return;
    if (_openGroups > 1) {
        log("Warning: undo asked for while %d undo groups are open", static_cast<int>(_openGroups));
        return;
    }
    // The state is still normal here, so the closed group goes onto the undo stack and is the one
    // undone next.
    if (_openGroups == 1) endUndoGrouping();
    if (!_undoStack.empty()) run(_undoStack, State::undoing);
}

void UndoManager::redo()
{
    if (_state != State::normal || _openGroups > 0) return;
    if (!_redoStack.empty()) run(_redoStack, State::redoing);
}

void UndoManager::run(std::vector<Group>& from, State state)
{
    // The group leaves the stack before its actions run, because they may push to the stacks or
    // clear them, which would destroy the functions being called.
    Group group = std::move(from.back());
    from.pop_back();
    _state = state;
    // What the actions register forms the opposite step, under the same name.
    _open = Group{group.name, {}};
    _openGroups = 1;
    for (auto action = group.actions.rbegin(); action != group.actions.rend(); ++action) (*action)();
    if (_openGroups > 1) {
        log("Warning: an undo action left %d undo groups open", static_cast<int>(_openGroups - 1));
        _openGroups = 1;
    }
    if (_openGroups == 1) endUndoGrouping();  // none open when an action removed all actions
    // Reset last, since closing the group above still needs the state to pick its stack.
    _state = State::normal;
}

void UndoManager::removeAllActions()
{
    _undoStack.clear();
    _redoStack.clear();
    _open = Group{};
    _openGroups = 0;
}

void UndoManager::setLevelsOfUndo(std::size_t levels)
{
    _levels = levels;
    trim(_undoStack);
    trim(_redoStack);
}

}  // namespace platform
