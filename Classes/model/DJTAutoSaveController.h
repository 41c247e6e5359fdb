#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Ref.h"

#include <vector>

class DJUserDataLibrary;
class Song;
class Turntable;

/// Keeps each song's user settings: puts them back on a deck when its song has loaded, and
/// saves every change of a saved key path at once (and the deck's state before it loads
/// another song) into the store, which writes itself within a second, and writes the store at
/// once when the application is left, so a crash loses at most the last second. Made by the
/// object factory at start; lives for the process. Main thread.
class DJTAutoSaveController : public platform::Object {
    QB_OBJECT(DJTAutoSaveController)
public:
    /// Over the shared model and the shared user store.
    DJTAutoSaveController();
    /// Over the first two of `decks` and `library` (tests).
    DJTAutoSaveController(const std::vector<platform::Ref<Turntable>>& decks, DJUserDataLibrary& library);
    ~DJTAutoSaveController() override;

    /// Saves the deck's cue, start, end and out points, manual tempo, downbeat and grid start.
    void saveStateForTurntable(Turntable& deck);
    /// Saves both decks' state and writes the store.
    void handleSaveStateAndSynchronize();

private:
    struct DeckWatch {
        platform::Ref<Turntable> deck;
        const Song* appliedSong = nullptr;  // the song whose settings are on the deck
        std::vector<platform::Observation> observations;
    };

    void watch(DeckWatch& watch);
    void songLoadingChanged(DeckWatch& watch, bool loaded);
    void keyPathChanged(DeckWatch& watch, const std::string& keyPath);

    DJUserDataLibrary& m_library;
    std::vector<DeckWatch> m_decks;
};
