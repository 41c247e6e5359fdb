#include "Pellucor/look/VQTTheme.h"

const platform::ClassInfo& VQTTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTTheme>("VQTTheme", Object::staticClassInfo());
    return info;
}
