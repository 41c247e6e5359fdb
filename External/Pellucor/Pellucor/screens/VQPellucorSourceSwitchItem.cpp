/*
 * Registers the chooser's row item with the platform's class system, as a child of the base object
 * class.
 */
#include "Pellucor/screens/VQPellucorSourceSwitchItem.h"

const platform::ClassInfo& VQPellucorSourceSwitchItem::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQPellucorSourceSwitchItem>("VQPellucorSourceSwitchItem", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQPellucorSourceSwitchItem);
