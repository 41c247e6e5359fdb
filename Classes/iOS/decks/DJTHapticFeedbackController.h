#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <map>
#include <memory>
#include <vector>

class DJModel;
class Turntable;
namespace platform {
class Timer;
}

/// A tactile beat while a hand rests on a platter: each time the play position of a touched,
/// silent deck crosses a beat of its track, the haptic engine taps once, so the DJ feels the
/// beats while scratching or cueing a deck the audience does not hear. A force-pressed
/// control gets a strong tap (a system sound where the device has no haptic engine). Taps go
/// to the platform's haptic sink. Made at launch by the object factory; idle while no platter
/// is touched, checking at 100 Hz while one is. Main thread.
class DJTHapticFeedbackController : public platform::Object {
    QB_OBJECT(DJTHapticFeedbackController)
public:
    /// Seconds between two checks while a platter is touched.
    static constexpr double kUpdateInterval = 0.01;
    /// The system sound that stands in for a strong tap.
    static constexpr std::uint32_t kForceTouchSound = 1519;

    /// Over the shared model, with the device profile's haptic engine.
    DJTHapticFeedbackController();
    DJTHapticFeedbackController(DJModel& model, bool deviceHasHapticFeedback);
    ~DJTHapticFeedbackController() override;

    static DJTHapticFeedbackController& sharedInstance();

    bool deviceHasHapticFeedback() const noexcept { return m_deviceHasHapticFeedback; }
    /// Whether the 100 Hz check runs (some platter is touched).
    bool isChecking() const noexcept { return m_updateTimer != nullptr; }

    /// A strong tap for a force-pressed control.
    void triggerForceTouchFeedback();
    /// The check: every touched deck that no one hears.
    void update();
    void updateTurntable(Turntable& turntable);

    void observeValueForKeyPath(const platform::KeyPath& path, platform::Object* object, const platform::Change& change,
                                void* context) override;

private:
    void handsChanged();

    DJModel& m_model;
    bool m_deviceHasHapticFeedback = false;
    std::vector<platform::Ref<Turntable>> m_turntables;
    std::shared_ptr<platform::Timer> m_updateTimer;
    /// Per deck, the beat last considered, signed as (beat - position) was when it was stored.
    std::map<const Turntable*, float> m_nextBeatTime;
};
