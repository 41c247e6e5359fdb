#include "Classes/model/DJModelUndoableUtils.h"

#include "Classes/core/QBTrack.h"
#include "Classes/core/QBUndoManager.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/UndoManager.h"

#include <array>

using platform::Value;

namespace {

// The deck a key path is about: the deck itself, or the model's deck named at its start.
platform::Ref<Turntable> deckConcerned(platform::Object& object, const std::string& keyPath)
{
    if (auto* deck = dynamic_cast<Turntable*>(&object)) return platform::retained(deck);
    if (auto* model = dynamic_cast<DJModel*>(&object)) {
        if (keyPath.starts_with("turntable1.")) return model->turntable1();
        if (keyPath.starts_with("turntable2.")) return model->turntable2();
    }
    return nullptr;
}

// What a load replaces on a deck, recorded so that undoing the load brings it back. The
// track comes back first and these follow it (undo runs newest first), so the duration is
// back before the position is restored.
constexpr std::array<const char*, 17> kLoadRestoredKeyPaths{
    "song.cuePoints",
    "looping",
    "song.loopRegion",
    "song.bpm",
    "song.songRegion",
    "startPosition",
    "isPlaying",
    "song.duration",
    "effects.tempo.currentValue",
    "effects.lowEQ.currentValue",
    "effects.midEQ.currentValue",
    "effects.highEQ.currentValue",
    "effects.gain.currentValue",
    "effects.pan.currentValue",
    "effects.delay.isEnabled",
    "effects.pitch.isEnabled",
    "effects.reverb.isEnabled",
};

// The track's name, else the file name of its path; empty when it has neither.
std::string trackTitle(const platform::Ref<QBTrack>& track)
{
    if (!track) return {};
    if (std::string name = track->objectForKey(QBTrack::kNameKey).toString(); !name.empty()) return name;
    return platform::paths::lastComponent(track->objectForKey("path").toString());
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
    if (keyPath.ends_with("startPosition") && !manager.isUndoing() && !manager.isRedoing()) {
        if (auto deck = deckConcerned(object, keyPath)) {
            // Undoing a jump returns to where the deck was playing, loop state included.
            const std::string looping = keyPath.substr(0, keyPath.size() - std::string("startPosition").size()) + "looping";
            setUndoableValue(object.valueForKeyPath(platform::KeyPath(looping)), object, looping, std::nullopt, manager);
            current = Value(deck->currentAudioTime());
        }
    }
    if (!current.isNone()) {
        manager.registerUndo(
            [current, target = platform::Weak<platform::Object>(&object), keyPath, actionName, &manager] {
                if (auto strong = target.lock()) setUndoableValue(current, *strong, keyPath, actionName, manager);
            },
            actionName.value_or(std::string()));
        if (actionName) manager.setActionName(*actionName);
    }
    if (!value.isNone() && !keyPath.empty()) object.setValueForKeyPath(value, path);
}

void DJModelUndoableUtils::setUndoableSongTrack(const platform::Ref<QBTrack>& track, Turntable& deck)
{
    setUndoableSongTrack(track, deck, QBUndoManager::sharedUndoManager());
}

void DJModelUndoableUtils::setUndoableSongTrack(const platform::Ref<QBTrack>& track, Turntable& deck,
                                                platform::UndoManager& manager)
{
    if (!QB_VERIFY(track)) return;   // unloading is not a load to undo
    std::string actionName =
        platform::format(platform::LocalizedStrings::main().localizedString("Load (%d)"), deck.turntableNumber());
    if (!deck.song()->track()) {
        setUndoableValue(Value(track), deck, Turntable::kSongTrack.name(), actionName, manager);
        return;
    }
    manager.beginUndoGrouping();
    // Recorded without writing: the values stay as they are until the new track replaces them.
    for (const char* keyPath : kLoadRestoredKeyPaths) setUndoableValue(Value(), deck, keyPath, std::nullopt, manager);
    if (const std::string title = trackTitle(track); !title.empty()) actionName += " - " + title;
    setUndoableValue(Value(track), deck, Turntable::kSongTrack.name(), actionName, manager);
    manager.endUndoGrouping();
}

void DJModelUndoableUtils::beginUndoGrouping() { QBUndoManager::sharedUndoManager().beginUndoGrouping(); }

void DJModelUndoableUtils::endUndoGrouping()
{
    auto& manager = QBUndoManager::sharedUndoManager();
    if (manager.groupingLevel() > 0) manager.endUndoGrouping();
}

bool DJModelUndoableUtils::isUndoing() { return QBUndoManager::sharedUndoManager().isUndoing(); }

bool DJModelUndoableUtils::isRedoing() { return QBUndoManager::sharedUndoManager().isRedoing(); }
