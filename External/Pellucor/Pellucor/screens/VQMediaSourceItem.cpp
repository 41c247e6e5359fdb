/*
 * Registers the source item's class and its runtime description, built once on first use.
 */
#include "Pellucor/screens/VQMediaSourceItem.h"

const platform::ClassInfo& VQMediaSourceItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaSourceItem>("VQMediaSourceItem", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaSourceItem);
