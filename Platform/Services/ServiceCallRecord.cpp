/*
 * Guards one list of call texts with a mutex; readers get a copy, so later additions do not
 * disturb them.
 */
#include "Platform/Services/ServiceCallRecord.h"

namespace platform {

void ServiceCallRecord::add(std::string call)
{
    const std::lock_guard guard(_lock);
    _calls.push_back(std::move(call));
}

std::vector<std::string> ServiceCallRecord::calls() const
{
    const std::lock_guard guard(_lock);
    return _calls;
}

void ServiceCallRecord::clear()
{
    const std::lock_guard guard(_lock);
    _calls.clear();
}

}  // namespace platform
