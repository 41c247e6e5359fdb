/*
 * Keeps values in an in-memory dictionary behind a mutex that each accessor takes for its own
 * lookup or change. applyExternalChange goes through the ordinary setter key by key, then posts
 * one notification for the whole batch, so another thread may see part of a batch before it is
 * announced.
 */
#include "Platform/Services/CloudKeyValueStore.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace platform {

const ClassInfo& CloudKeyValueStore::staticClassInfo()
{
    static const auto info = ClassInfo::describe<CloudKeyValueStore>("CloudKeyValueStore", Object::staticClassInfo());
    return info;
}

CloudKeyValueStore& CloudKeyValueStore::defaultStore()
{
    // Kept for the life of the process, like the settings store.
    static CloudKeyValueStore* shared = make<CloudKeyValueStore>().leak();
    return *shared;
}

Value CloudKeyValueStore::objectForKey(std::string_view key) const
{
    const std::lock_guard guard(_lock);
    const auto found = _values.find(key);
    return found != _values.end() ? found->second : Value();
}

void CloudKeyValueStore::setObjectForKey(const Value& value, std::string_view key)
{
    // Settled before locking: removeObjectForKey takes the same mutex, which is not recursive, so
    // calling it with the lock held would deadlock.
    if (value.isNoneOrNull()) {
        removeObjectForKey(key);
        return;
    }
    const std::lock_guard guard(_lock);
    _values.insert_or_assign(std::string(key), value);
}

void CloudKeyValueStore::removeObjectForKey(std::string_view key)
{
    const std::lock_guard guard(_lock);
    if (const auto found = _values.find(key); found != _values.end()) _values.erase(found);
}

void CloudKeyValueStore::applyExternalChange(const ValueDictionary& values, ChangeReason reason)
{
    ValueArray changed;
    for (const auto& [key, value] : values) {
        setObjectForKey(value, key);
        changed.emplace_back(key);
    }
    // Posted with the lock free, so an observer can call back into the store. The list holds every
    // key given, including removed ones and those whose value stayed the same.
    NotificationCenter::defaultCenter().post(
        kDidChangeExternallyNotification, this,
        {{std::string(kChangeReasonKey), Value(static_cast<int>(reason))}, {std::string(kChangedKeysKey), Value(changed)}});
}

QB_REGISTER_CLASS(CloudKeyValueStore);

}  // namespace platform
