#pragma once
#include "Platform/Foundation/Object.h"

#include <string>

class DJModel;
class QBMidiModel;

/// Carries out the quick action that launched or re-activated the program: "Load Song",
/// "Start Automix" (automix's own switch, which may refuse and say why) and "Next Song" (the
/// automix transition while automix runs, else the next track of automix's list on the
/// active deck, started). A desktop has no live list of quick actions: its desktop entry
/// offers "Load Song" and "Start Automix" for good, so no list is rebuilt. Made at launch by
/// the object factory; main thread.
class DJTQuickActionsController : public platform::Object {
    QB_OBJECT(DJTQuickActionsController)
public:
    static inline const std::string kLoadSong = "DJTQuickActionLoadSong";
    static inline const std::string kAutomix = "DJTQuickActionAutomix";
    static inline const std::string kNextSong = "DJTQuickActionNextSong";
    static inline const std::string kCurrentTrack = "DJTQuickActionCurrentTrack";

    /// The one made by the object factory (made now when it has not run).
    static DJTQuickActionsController& sharedInstance();

    /// Over the shared model and the application control model.
    DJTQuickActionsController();
    /// Over `model` and `midiModel`, which must outlive it.
    DJTQuickActionsController(DJModel& model, QBMidiModel& midiModel);

    /// Carries out the action of `type`; true when it was handled.
    bool handleShortcutItem(const std::string& type);

private:
    DJModel& m_model;
    QBMidiModel& m_midiModel;
};
