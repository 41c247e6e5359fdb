#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"

#include <vector>

class Effect;

/// Keeps every deck's tempo control in step with the settings while the program runs: the
/// tempo range ("DJTempoSliderRange") and the inversion of the speed slider's scale
/// ("DJInvertSpeedSliderScale"). Made once by the object factory and kept for the process;
/// main thread.
class DJTempoRangeController : public platform::Object {
    QB_OBJECT(DJTempoRangeController)
public:
    DJTempoRangeController() = default;
    ~DJTempoRangeController() override;

    /// The model whose "turntables" it adjusts (held weakly); without one, awakeFromNib takes
    /// the process's root (MixingModel::shared()).
    void setModel(platform::Object* model) { m_model = platform::Weak<platform::Object>(model); }
    /// Starts observing the two settings.
    void awakeFromNib() override;

    /// Gives every deck's tempo the range ±`range` (capped at 0.99; 0.75 when none) and keeps
    /// each tempo inside it.
    void applyTempoRange(const platform::Value& range);
    /// Mirrors every deck's tempo around 1.0 when the model's user info asks for it; tells the
    /// tempo's observers in every case.
    void applyScaleInversion();

private:
    /// The tempo control of each of the model's decks.
    std::vector<platform::Ref<Effect>> tempoControls() const;

    platform::Weak<platform::Object> m_model;
    std::vector<platform::Observation> m_observations;
};
