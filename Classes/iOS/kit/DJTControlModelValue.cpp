/*
 * Sends values from on-screen controls to the control model, looking the model up at every call,
 * so a controller registered later is used from then on.
 */
#include "Classes/iOS/kit/DJTControlModelValue.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBTMidiModelController.h"

#include <algorithm>
#include <string>

namespace {

/// The control model of the registered control-model controller, else the application's.
QBMidiModel& controlModel()
{
    const auto shared = QBSingletonController::sharedInstanceForClass(QBTMidiModelController::staticClassInfo());
    if (const auto* controller = dynamic_cast<const QBTMidiModelController*>(shared.get())) return controller->midiModel();
    return QBMidiModel::applicationMidiModel();
}

}  // namespace

void DJTControlModelValue::set(std::string_view keyPath, double value)
{
    controlModel().setControlValue(std::clamp(value, 0.0, 127.0), std::string(keyPath));
}

// The press has to come first, so that the control ends at 0.
void DJTControlModelValue::trigger(std::string_view keyPath)
{
    set(keyPath, 127.0);
    set(keyPath, 0.0);
}

// A fraction of 0.5 becomes 63.5, not rounded here, and 1.5 becomes 127.
void DJTControlModelValue::setFraction(std::string_view keyPath, double fraction)
{
    set(keyPath, std::clamp(fraction, 0.0, 1.0) * 127.0);
}
