#include "Classes/midi/QBMidiController.h"

#include "Classes/core/QBSingletonController.h"

const platform::ClassInfo& QBMidiController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiController>("QBMidiController", platform::Object::staticClassInfo())
                                 .property(kMidiActive, &QBMidiController::midiActive, &QBMidiController::setMidiActive);
    return info;
}

QB_REGISTER_CLASS(QBMidiController);

QBMidiController& QBMidiController::sharedMidiController()
{
    const auto instance = QBSingletonController::sharedInstanceForClass(staticClassInfo());
    return *static_cast<QBMidiController*>(instance.get());   // the registry keeps it
}

void QBMidiController::setMidiActive(bool active)
{
    const platform::ChangeNotice notice(*this, kMidiActive);
    m_midiActive = active;
}
