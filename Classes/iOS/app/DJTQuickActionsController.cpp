/*
 * Maps the type string of a quick action to work on the decks. A chain of comparisons picks the
 * branch, and each branch either calls automix directly or sends a named action through the
 * control model. The one shared instance lives in the singleton registry and holds just references
 * to the two models. A recognised type answers true even when its action could not be carried out,
 * in which case a log line tells why.
 */
#include "Classes/iOS/app/DJTQuickActionsController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Log.h"

const platform::ClassInfo& DJTQuickActionsController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTQuickActionsController>("DJTQuickActionsController",
                                                                                     platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTQuickActionsController);

DJTQuickActionsController& DJTQuickActionsController::sharedInstance()
{
    // Asks the registry by class info, so the cast below relies on the registry holding an
    // instance of this class under it.
    const auto instance = QBSingletonController::sharedInstanceForClass(staticClassInfo());
    return *static_cast<DJTQuickActionsController*>(instance.get());   // the registry keeps it
}

DJTQuickActionsController::DJTQuickActionsController()
    : DJTQuickActionsController(DJModel::sharedDJModel(), QBMidiModel::applicationMidiModel())
{
}

DJTQuickActionsController::DJTQuickActionsController(DJModel& model, QBMidiModel& midiModel)
    : m_model(model), m_midiModel(midiModel)
{
}

bool DJTQuickActionsController::handleShortcutItem(const std::string& type)
{
    if (type == kAutomix) {
        // Read before the toggle, which may change it. If automix was on and a deck still plays
        // after the toggle, play/pause is sent as well; when automix was off, no play/pause
        // follows.
        const bool wasOn = m_model.automix();
        // Through the automix button's own road: it says why automix cannot start.
        if (const auto automix = QBAutomixController::sharedInstance()) automix->toggleAutomix();
        else platform::log("Warning: no automix to switch from the quick action");
        if (wasOn && m_model.isAnyTurntablePlaying()) m_midiModel.triggerAction("application.playPause");
        return true;
    }
    if (type == kNextSong) {
        if (m_model.automix()) {
            m_midiModel.triggerAction("mixer.transitionActiveToInactive");
            return true;
        }
        const auto automix = QBAutomixController::sharedInstance();
        const auto deck = m_model.activeTurntable();
        if (!automix || !deck) {
            platform::log("Warning: no automix or deck to load the next song on");
            return true;
        }
        // Load first, then start: a deck that is already playing is left running, and a stopped
        // one is set playing.
        automix->loadNextTrackFromLoadingSourceOnTurntable(*deck);
        if (!deck->isPlaying()) deck->setIsPlaying(true);
        return true;
    }
    if (type == kLoadSong) {
        const auto mixer = m_model.mixer();
        // With pre-cueing possible the song is meant for the inactive deck, otherwise, or without
        // a mixer, for the active one.
        const auto deck = mixer && mixer->preCueingPossible() ? m_model.inactiveTurntable() : m_model.activeTurntable();
        // The library's track chooser for the deck comes with the library screens.
        platform::log("Load Song: no music library to choose from yet for deck %@", deck ? deck->turntableNumber() : 0);
        return true;
    }
    // A type without a branch above, kCurrentTrack among them, is reported back as not handled.
    return false;
}
