/*
 * Turns one flag into the platform operation's two state changes, markExecuting and finish, and
 * registers the class.
 */
#include "Pellucor/model/VQCOperation.h"

const platform::ClassInfo& VQCOperation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQCOperation>("VQCOperation", Operation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQCOperation);

void VQCOperation::setExecuting(bool executing)
{
    if (executing) markExecuting();
    else finish();
}
