#include "Classes/midi/QBTMidiModelController.h"

const platform::ClassInfo& QBTMidiModelController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTMidiModelController>("QBTMidiModelController", platform::Object::staticClassInfo());
    return info;
}
