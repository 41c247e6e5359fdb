/*
 * Keeps string-keyed values behind one mutex and wraps each set or removal of a key in a
 * ChangeNotice, so observers hear of it key by key. Setting none becomes a removal, and clearing
 * the dictionary is a series of single removals. Reads return copies taken under the lock.
 */
#include "Platform/Foundation/MutableDictionary.h"

#include <vector>

namespace platform {

const ClassInfo& MutableDictionary::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<MutableDictionary>("MutableDictionary", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(MutableDictionary);

Value MutableDictionary::objectForKey(std::string_view key) const
{
    std::lock_guard guard(_lock);
    const auto found = _entries.find(key);
    return found == _entries.end() ? Value() : found->second;
}

void MutableDictionary::setObjectForKey(const Value& value, std::string_view key)
{
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    // Destruction runs in reverse: the mutex opens, the old value is released, then did-change
    // goes out. Observers can therefore read this dictionary in their notice; the mutex is not
    // recursive and would otherwise block them.
    const Key observedKey(key);
    const ChangeNotice notice(*this, observedKey);
    Value previous;  // released after the lock: it may hold the last reference to an object
    std::lock_guard guard(_lock);
    auto found = _entries.find(key);
    if (found == _entries.end()) _entries.emplace(std::string(key), value);
    else previous = std::exchange(found->second, value);
}

void MutableDictionary::removeObjectForKey(std::string_view key)
{
    const Key observedKey(key);
    const ChangeNotice notice(*this, observedKey);
    Value previous;
    std::lock_guard guard(_lock);
    auto found = _entries.find(key);
    if (found == _entries.end()) return;
    previous = std::move(found->second);
    _entries.erase(found);
}

void MutableDictionary::removeAllObjects()
{
    // The keys are copied first because removeObjectForKey takes the lock itself and erases from
    // the map. An entry added under a new key after the copy stays.
    std::vector<std::string> keys;
    {
        std::lock_guard guard(_lock);
        for (const auto& entry : _entries) keys.push_back(entry.first);
    }
    for (const std::string& key : keys) removeObjectForKey(key);
}

std::size_t MutableDictionary::count() const
{
    std::lock_guard guard(_lock);
    return _entries.size();
}

ValueDictionary MutableDictionary::dictionary() const
{
    std::lock_guard guard(_lock);
    return _entries;
}

}  // namespace platform
