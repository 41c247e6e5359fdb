/*
 * Describes the section class to the object system once, on first use.
 */
#include "Pellucor/screens/VQMediaContentSection.h"

const platform::ClassInfo& VQMediaContentSection::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaContentSection>("VQMediaContentSection", platform::Object::staticClassInfo());
    return info;
}
