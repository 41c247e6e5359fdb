#pragma once
#include "Platform/Foundation/Object.h"

#include <functional>
#include <memory>

class DJModel;

namespace platform {
class DisplaySleepInhibitor;
class Timer;
}  // namespace platform

/// Keeps the screen awake while the program works unattended: a deck plays while a MIDI
/// device is active, or the whole library is being analysed. Checked every 5 s; the switch is
/// touched only when the wish changes, so a switch set elsewhere stays until then. Made at
/// launch by the object factory; main thread.
class QBDisplaySleepController : public platform::Object {
    QB_OBJECT(QBDisplaySleepController)
public:
    static constexpr double kUpdateInterval = 5.0;

    /// Over the shared model, the MIDI controller and the shared inhibitor.
    QBDisplaySleepController();
    /// Over `model` and `inhibitor`, asking `midiActive` whether a device is active.
    QBDisplaySleepController(DJModel& model, platform::DisplaySleepInhibitor& inhibitor, std::function<bool()> midiActive);
    ~QBDisplaySleepController() override;

    /// The one made by the object factory (made now when it has not run).
    static QBDisplaySleepController& sharedInstance();

    /// The timer's work: sets the switch when the wish differs from it.
    void updateSystemActivity();
    bool preventDisplaySleep() const;
    void setPreventDisplaySleep(bool prevent);

private:
    bool wantsScreenAwake() const;

    DJModel& m_model;
    platform::DisplaySleepInhibitor& m_inhibitor;
    std::function<bool()> m_midiActive;
    bool m_lastWish = false;   // nothing asks for the screen before the first check
    std::shared_ptr<platform::Timer> m_timer;
};
