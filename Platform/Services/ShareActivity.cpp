/*
 * Reports a share's end by emptying the completion field before calling it, so a second finish
 * finds nothing to call.
 */
#include "Platform/Services/ShareActivity.h"

#include <utility>

namespace platform {

const ClassInfo& ShareActivity::staticClassInfo()
{
    static const auto info = ClassInfo::describe<ShareActivity>("ShareActivity", Object::staticClassInfo());
    return info;
}

void ShareActivity::activityDidFinish(bool completed)
{
    if (const Completion completion = std::exchange(_completion, {})) completion(completed);
}

}  // namespace platform
