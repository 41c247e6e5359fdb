/*
 * Maps class names to their descriptions behind one mutex, with overloads that let a caller
 * restrict which names may be resolved.
 */
#include "Platform/Foundation/ClassRegistry.h"

#include <algorithm>

namespace platform {

ClassRegistry& ClassRegistry::shared()
{
    // Never deleted, so lookups made while other statics are being destroyed still find a live
    // registry.
    static auto* registry = new ClassRegistry;  // classes register during static initialisation
    return *registry;
}

bool ClassRegistry::add(const ClassInfo& info)
{
    std::lock_guard guard(_lock);
    // Only the address is stored, so `info` must stay in place for as long as lookups can return
    // it.
    _classes.insert_or_assign(info.name(), &info);
    return true;
}

const ClassInfo* ClassRegistry::lookup(std::string_view name) const
{
    std::lock_guard guard(_lock);
    const auto found = _classes.find(std::string(name));
    return found == _classes.end() ? nullptr : found->second;
}

const ClassInfo* ClassRegistry::lookup(std::string_view name, std::initializer_list<std::string_view> allowed) const
{
    // Checked before the lock is taken; a name outside the list and an unregistered one both give
    // null.
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return nullptr;
    return lookup(name);
}

const ClassInfo* ClassRegistry::lookup(std::string_view name, const std::vector<std::string>& allowed) const
{
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return nullptr;
    return lookup(name);
}

std::vector<std::string> ClassRegistry::names() const
{
    std::lock_guard guard(_lock);
    std::vector<std::string> result;
    result.reserve(_classes.size());
    for (const auto& entry : _classes) result.push_back(entry.first);
    // The hash map's order is unspecified; sorting makes the result repeatable.
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace platform
