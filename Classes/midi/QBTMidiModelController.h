#pragma once
#include "Platform/Foundation/Object.h"

class DJModel;
class QBMidiModel;

/// Binds controls to key paths of the control model, scaling their values to 0–127. This
/// build holds the pair the launch makes it for and registers; controls bind through it once
/// the screens exist. Main thread.
class QBTMidiModelController : public platform::Object {
    QB_OBJECT(QBTMidiModelController)
public:
    /// Over `model` and `midiModel`, which must outlive it.
    QBTMidiModelController(DJModel& model, QBMidiModel& midiModel) : m_model(model), m_midiModel(midiModel) {}

    DJModel& model() const noexcept { return m_model; }
    QBMidiModel& midiModel() const noexcept { return m_midiModel; }

private:
    DJModel& m_model;
    QBMidiModel& m_midiModel;
};
