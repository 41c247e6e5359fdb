/*
 * Routes media commands from the command centre to the decks. The constructor calls setup(), which
 * registers a handler and an availability check for each command in kHandled. handle() asks
 * isAvailable() again before it acts, and its cases rely on that answer. Commands mostly end as an
 * action or a control value in the control model; loading the next track while automix is off goes
 * straight to the automix controller.
 */
#include "Classes/midi/QBRemoteCommandController.h"

#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace {

using platform::RemoteCommand;
using CommandStatus = platform::RemoteCommandStatus;

// A command added here also needs a case in isAvailable() and in handle(); without the first it is
// registered but refused.
constexpr RemoteCommand kHandled[] = {RemoteCommand::pause,     RemoteCommand::play,          RemoteCommand::togglePlayPause,
                                      RemoteCommand::nextTrack, RemoteCommand::previousTrack, RemoteCommand::changePlaybackPosition};

}  // namespace

const platform::ClassInfo& QBRemoteCommandController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBRemoteCommandController>("QBRemoteCommandController",
                                                                                     platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBRemoteCommandController);

QBRemoteCommandController::QBRemoteCommandController()
    : QBRemoteCommandController(DJModel::sharedDJModel(), QBMidiModel::applicationMidiModel(),
                                platform::RemoteCommandCenter::shared())
{
}

QBRemoteCommandController::QBRemoteCommandController(DJModel& model, QBMidiModel& midiModel,
                                                     platform::RemoteCommandCenter& center)
    : m_model(model), m_midiModel(midiModel)
{
    setup(center);
}

void QBRemoteCommandController::setup(platform::RemoteCommandCenter& center)
{
    // Hold-to-seek (the seek commands) stays with the program's own controls: not registered.
    for (const RemoteCommand command : kHandled) {
        // Both closures hold the controller weakly, so registering does not keep it alive; once it
        // is gone the handler reports nothing to act on and the check answers false.
        const auto weak = platform::Weak<QBRemoteCommandController>(this);
        center.setHandler(
            command,
            [weak](const platform::RemoteCommandEvent& event) {
                const auto self = weak.lock();
                return self ? self->handle(event) : CommandStatus::noActionableNowPlayingItem;
            },
            [weak, command] {
                const auto self = weak.lock();
                return self && self->isAvailable(command);
            });
    }
}

bool QBRemoteCommandController::isAvailable(RemoteCommand command) const
{
    const auto active = m_model.activeTurntable();
    switch (command) {
    case RemoteCommand::pause: return m_model.isAnyTurntablePlaying();
    // Play and pause exclude each other: while any deck plays only pause is on offer, and play
    // also needs a loaded deck.
    case RemoteCommand::play: return m_model.isAnyTurntableLoaded() && !m_model.isAnyTurntablePlaying();
    case RemoteCommand::togglePlayPause: return m_model.isAnyTurntableLoaded();
    case RemoteCommand::nextTrack:
    // Taken without a look at the decks, so handle() must not assume an active deck for these two.
    case RemoteCommand::previousTrack: return true;
    // handle() uses the deck and its song without testing them again, so this condition has to
    // keep checking both.
    case RemoteCommand::changePlaybackPosition: return active && active->song() && active->song()->loadingSuccess();
    case RemoteCommand::seekForward:
    case RemoteCommand::seekBackward: break;
    }
    return false;
}

platform::RemoteCommandStatus QBRemoteCommandController::handle(const platform::RemoteCommandEvent& event)
{
    if (!isAvailable(event.command)) return CommandStatus::noActionableNowPlayingItem;
    switch (event.command) {
    case RemoteCommand::pause:
        // The same key starts and stops a deck, so it is sent only to decks that are playing, and
        // to each of them rather than just the active one.
        for (const platform::Value& entry : m_model.turntables())
            if (auto* deck = entry.as<Turntable>(); deck && deck->isPlaying())
                m_midiModel.triggerAction("turntable" + std::to_string(deck->turntableNumber()) + ".playPause");
        break;
    // isAvailable() has made sure that no deck is playing, so the key cannot stop one here.
    case RemoteCommand::play: m_midiModel.triggerAction("activeTurntable.playPause"); break;
    case RemoteCommand::togglePlayPause: m_midiModel.triggerAction("application.playPause"); break;
    case RemoteCommand::nextTrack:
        // With automix on, the next track means a transition to the other deck; with it off, a
        // track is loaded onto the active deck.
        if (m_model.automix()) {
            m_midiModel.triggerAction("mixer.transitionActiveToInactive");
        } else if (const auto automix = QBAutomixController::sharedInstance()) {
            // Answered as taken even when the list has nothing left to load.
            if (const auto deck = m_model.activeTurntable()) automix->loadNextTrackFromLoadingSourceOnTurntable(*deck);
        } else {
            platform::log("Warning: no automix to load the next track from");
        }
        break;
    case RemoteCommand::previousTrack: m_midiModel.triggerAction("activeTurntable.gotoZero"); break;
    case RemoteCommand::changePlaybackPosition: {
        const auto deck = m_model.activeTurntable();
        // Written as a negation so that a NaN position is refused as well; a position equal to the
        // duration is also refused.
        if (!(event.positionTime < deck->song()->duration())) return CommandStatus::noActionableNowPlayingItem;
        // The scrubbing key spans the song: 0 is its start, 127 its end.
        const double fraction = std::max(event.positionTime, 0.0) / deck->song()->duration();
        // For example, 60 s into a 240 s song is 0.25, sent as 31.75; a negative position counts
        // as 0.
        m_midiModel.setControlValue(fraction * 127.0, "activeTurntable.scrubbing");
        break;
    }
    case RemoteCommand::seekForward:
    // Already refused by isAvailable(); the cases are here so that the switch names these commands
    // too.
    case RemoteCommand::seekBackward: return CommandStatus::noActionableNowPlayingItem;
    }
    return CommandStatus::success;
}
