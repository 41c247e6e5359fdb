#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

class DJModel;
namespace platform {
class Defaults;
}

/// Follows the crossfader: once it reaches one end, the deck it faded out goes into the
/// headphones and the audible deck comes out of them; a deck on neither side keeps its
/// choice. Switched by the setting "DJAutomaticPrecueingEnabled". Works on the model's mixer
/// only. Made by the object factory; lives for the process. Main thread.
class DJAutoPrecueingController : public platform::Object {
    QB_OBJECT(DJAutoPrecueingController)
public:
    static constexpr const char* kEnabledSetting = "DJAutomaticPrecueingEnabled";

    /// Over the shared model and the standard settings.
    DJAutoPrecueingController();
    /// Over `model` and `defaults` (both outlive the controller); starts when the setting is on.
    DJAutoPrecueingController(DJModel& model, platform::Defaults& defaults);
    ~DJAutoPrecueingController() override;

    /// Sets the pre-cue crossfade opposite the crossfader and follows the crossfader.
    void startObserving();
    /// Stops following it; the pre-cue choices stay as they are.
    void stopObserving();
    bool isEnabled() const noexcept { return m_enabled; }

private:
    void crossfadeDidChange(float crossfade);

    platform::Weak<DJModel> m_model;
    bool m_enabled = false;
    platform::Observation m_settingObservation;
    platform::Observation m_crossfadeObservation;
};
