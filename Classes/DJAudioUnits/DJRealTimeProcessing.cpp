/*
 * Supplies the abstract render stage's class record, built on first use and then shared.
 */
#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"

const platform::ClassInfo& DJRealTimeProcessing::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJRealTimeProcessing>("DJRealTimeProcessing", Object::staticClassInfo());
    return info;
}
