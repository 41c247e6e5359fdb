/*
 * Sets values by key path so that they can be undone. Before writing, it registers an action that
 * calls the same method with the value being replaced; running that action registers the opposite
 * step in turn, which is what redo needs. Changes to a start position are special: the position
 * being played and the loop state are recorded instead of the old start position. The shorter
 * overload and the grouping and state queries all use the shared undo manager.
 */
#include "Classes/core/DJModelUndoableUtils.h"

#include "Classes/core/DJModel.h"
#include "Classes/core/QBUndoManager.h"
#include "Classes/decks/Turntable.h"
#include "Platform/Foundation/UndoManager.h"

using platform::Value;

namespace {

// The deck a key path is about: the deck itself, or the model's deck named at its start.
platform::Ref<Turntable> deckConcerned(platform::Object& object, const std::string& keyPath)
{
    // A deck is its own answer whatever the path says. On a model only the two numbered prefixes
    // are recognised, and another path gives null, which leaves the change to the ordinary undo.
    if (auto* deck = dynamic_cast<Turntable*>(&object)) return platform::retained(deck);
    if (auto* model = dynamic_cast<DJModel*>(&object)) {
        if (keyPath.starts_with("turntable1.")) return model->turntable1();
        if (keyPath.starts_with("turntable2.")) return model->turntable2();
    }
    return nullptr;
}

}  // namespace

void DJModelUndoableUtils::setUndoableValue(const Value& value, platform::Object& object, const std::string& keyPath,
                                            const std::optional<std::string>& actionName)
{
    setUndoableValue(value, object, keyPath, actionName, QBUndoManager::sharedUndoManager());
}

void DJModelUndoableUtils::setUndoableValue(const Value& value, platform::Object& object, const std::string& keyPath,
                                            const std::optional<std::string>& actionName, platform::UndoManager& manager)
{
    const platform::KeyPath path(keyPath);
    Value current = object.valueForKeyPath(path);
    // Skipped during undo and redo, where the stored start position is the right value to return
    // to. With a deck playing at 95 and a jump to 30, undo sets 95 and registers the 30 read back
    // from the object, so redo jumps to 30 again.
    if (keyPath.ends_with("startPosition") && !manager.isUndoing() && !manager.isRedoing()) {
        if (auto deck = deckConcerned(object, keyPath)) {
            // Undoing a jump returns to where the deck was playing, loop state included.
            const std::string looping = keyPath.substr(0, keyPath.size() - std::string("startPosition").size()) + "looping";
            // Writes the loop state its own present value, just to register it for undo.
            // "turntable1.startPosition" becomes "turntable1.looping", which doesn't end in
            // "startPosition", so the recursion stops after one level. No action name is passed,
            // so the jump's name is the one set.
            setUndoableValue(object.valueForKeyPath(platform::KeyPath(looping)), object, looping, std::nullopt, manager);
            current = Value(deck->currentAudioTime());
        }
    }
    // With no current value there is nothing to return to, so the write below happens without an
    // undo step.
    if (!current.isNone()) {
        manager.registerUndo(
            [current, target = platform::Weak<platform::Object>(&object), keyPath, actionName, &manager] {
                // The target is held weakly, so the undo stack doesn't keep it alive; once it is
                // gone the step does nothing. The manager is held by reference and must outlive
                // the action.
                if (auto strong = target.lock()) setUndoableValue(current, *strong, keyPath, actionName, manager);
            },
            actionName.value_or(std::string()));
        if (actionName) manager.setActionName(*actionName);
    }
    if (!value.isNone() && !keyPath.empty()) object.setValueForKeyPath(value, path);
}

void DJModelUndoableUtils::beginUndoGrouping() { QBUndoManager::sharedUndoManager().beginUndoGrouping(); }

void DJModelUndoableUtils::endUndoGrouping()
{
    auto& manager = QBUndoManager::sharedUndoManager();
    // An end without an open group is ignored rather than passed on.
    if (manager.groupingLevel() > 0) manager.endUndoGrouping();
}

bool DJModelUndoableUtils::isUndoing() { return QBUndoManager::sharedUndoManager().isUndoing(); }

bool DJModelUndoableUtils::isRedoing() { return QBUndoManager::sharedUndoManager().isRedoing(); }
