/*
 * Supplies the class info for the menu controller type, built once on first request.
 */
#include "Classes/midi/QBMidiMenuController.h"

const platform::ClassInfo& QBMidiMenuController::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBMidiMenuController>("QBMidiMenuController", platform::Object::staticClassInfo());
    return info;
}
