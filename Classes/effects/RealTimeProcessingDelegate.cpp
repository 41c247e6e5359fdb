/*
 * Describes the beat source's class once, on first use, as a direct child of platform::Object.
 */
#include "Classes/effects/RealTimeProcessingDelegate.h"

const platform::ClassInfo& RealTimeProcessingDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<RealTimeProcessingDelegate>(
        "RealTimeProcessingDelegate", platform::Object::staticClassInfo());
    return info;
}
