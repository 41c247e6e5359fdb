#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Media/RemoteCommandCenter.h"

class DJModel;
class QBMidiModel;

/// Answers the desktop's remote commands (media keys, the player controls of the desktop)
/// with actions on the decks, mostly through the control model; a command that does not
/// apply now is refused and changes nothing. Registers its handlers once; made at launch by
/// the object factory. Main thread.
class QBRemoteCommandController : public platform::Object {
    QB_OBJECT(QBRemoteCommandController)
public:
    /// Over the shared model, the application control model and the shared command centre.
    QBRemoteCommandController();
    /// Over `model` and `midiModel` (which must outlive it), registering with `center`.
    QBRemoteCommandController(DJModel& model, QBMidiModel& midiModel, platform::RemoteCommandCenter& center);

    /// Registers the handlers.
    void setup(platform::RemoteCommandCenter& center);
    platform::RemoteCommandStatus handle(const platform::RemoteCommandEvent& event);
    /// Whether `command` would be taken now.
    bool isAvailable(platform::RemoteCommand command) const;

private:
    DJModel& m_model;
    QBMidiModel& m_midiModel;
};
