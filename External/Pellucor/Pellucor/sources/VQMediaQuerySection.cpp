/*
 * Gives the section class its runtime description, made once, with the content section as
 * superclass.
 */
#include "Pellucor/sources/VQMediaQuerySection.h"

const platform::ClassInfo& VQMediaQuerySection::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaQuerySection>("VQMediaQuerySection", VQMediaContentSection::staticClassInfo());
    return info;
}
