#pragma once
#include "Platform/Foundation/Object.h"

/// The MIDI devices' controller: made at launch by the object factory and shared. This
/// build has no device backend yet, so no device is ever active; `midiActive` is what the
/// display sleep and the controllers ask. Main thread.
class QBMidiController : public platform::Object {
    QB_OBJECT(QBMidiController)
public:
    static inline const platform::Key kMidiActive{"midiActive"};

    /// The one made by the object factory (made now when it has not run).
    static QBMidiController& sharedMidiController();

    /// Whether a connected device reports itself active.
    bool midiActive() const noexcept { return m_midiActive; }
    /// Set by the device layer when a device becomes active or the last one goes.
    void setMidiActive(bool active);

private:
    bool m_midiActive = false;
};
