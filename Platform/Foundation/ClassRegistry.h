#pragma once
#include "Platform/Foundation/ClassInfo.h"
#include "Platform/Foundation/Export.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

/// Every class by name, for lookups that data or names drive. One per process; any thread.
class PLATFORM_API ClassRegistry {
public:
    static ClassRegistry& shared();

    /// Adds a class; a second class with the same name replaces the first. Returns true.
    bool add(const ClassInfo& info);
    /// The class named `name`, or null.
    const ClassInfo* lookup(std::string_view name) const;
    /// The class named `name` when the name is in `allowed`; null otherwise.
    const ClassInfo* lookup(std::string_view name, std::initializer_list<std::string_view> allowed) const;
    const ClassInfo* lookup(std::string_view name, const std::vector<std::string>& allowed) const;
    std::vector<std::string> names() const;

private:
    mutable std::mutex _lock;
    std::unordered_map<std::string, const ClassInfo*> _classes;
};

}  // namespace platform
