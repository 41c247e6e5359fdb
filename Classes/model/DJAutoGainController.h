#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <optional>
#include <string>
#include <vector>

class DJAnimation;
class DJModel;
class Turntable;
namespace platform {
class Defaults;
}

/// Sets a deck's gain from its song's measured loudness when the analysis reports it and
/// "DJAutoGainEnabled" is on: −12 dB minus the loudness, animated from 0 over 0.3 s within the
/// gain control's range. Made by the object factory; lives for the process. Main thread.
class DJAutoGainController : public platform::Object {
    QB_OBJECT(DJAutoGainController)
public:
    static inline const std::string kDidApplyNotification = "DJAutoGainDidApply";
    static constexpr double kAnimationSeconds = 0.3;
    /// The level, dB, a track's loudness is brought to.
    static constexpr float kTargetLevel = -12.0f;

    DJAutoGainController();
    /// Over `model` and `defaults`, which outlive it.
    DJAutoGainController(DJModel& model, platform::Defaults& defaults);
    ~DJAutoGainController() override;

    /// The gain the deck's loudness calls for, limited to its gain control's range; none for a
    /// loudness that is missing or not finite.
    std::optional<float> gainForTurntable(Turntable& deck) const;
    /// Animates the deck's gain to its loudness's gain.
    void applyAutoGain(Turntable& deck);
    /// The older loudness value moved to the reference volume; none without one.
    std::optional<float> oldAutoGainValueForTurntable(Turntable& deck) const;
    float calculatedReferenceDBValueForGain(float gain) const;

private:
    platform::Weak<DJModel> m_model;
    platform::Defaults& m_defaults;
    std::vector<platform::Ref<DJAnimation>> m_animations;
    std::vector<platform::Observation> m_observations;
};
