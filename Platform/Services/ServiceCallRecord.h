#pragma once
#include "Platform/Foundation/Export.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

/// The calls a stand-in service was given, by name, for its callers' tests. Any thread.
class PLATFORM_API ServiceCallRecord {
public:
    void add(std::string call);
    std::vector<std::string> calls() const;
    void clear();

private:
    mutable std::mutex _lock;
    std::vector<std::string> _calls;
};

}  // namespace platform
