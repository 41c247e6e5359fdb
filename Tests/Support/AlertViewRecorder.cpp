/*
 * Describes the recorder's class to the platform's object system, once, on first use.
 */
#include "Support/AlertViewRecorder.h"

namespace qbtest {

const platform::ClassInfo& AlertViewRecorder::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<AlertViewRecorder>("AlertViewRecorder", Object::staticClassInfo());
    return info;
}

}  // namespace qbtest
