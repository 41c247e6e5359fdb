/*
 * Keeps one shared, mutable description per control key in a vector that is searched linearly.
 * Both the lookup and the store append only after that search fails, which keeps keys unique.
 * Key-value access runs through the same two methods.
 */
#include "Classes/core/QBBindingsContainer.h"

#include <algorithm>

using platform::MutableDictionary;
using platform::Ref;
using platform::Value;

const platform::ClassInfo& QBBindingsContainer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBBindingsContainer>("QBBindingsContainer", Object::staticClassInfo());
    return info;
}

Ref<MutableDictionary> QBBindingsContainer::bindingInfoForKey(const std::string& key)
{
    for (const auto& [controlKey, info] : m_bindings)
        if (controlKey == key) return info;
    auto info = platform::make<MutableDictionary>();
    m_bindings.emplace_back(key, info);
    return info;
}

void QBBindingsContainer::setBindingInfoForKey(const Value& info, const std::string& key)
{
    Ref<MutableDictionary> description;
    // A mutable dictionary is kept by reference, so later changes by its other holders show here;
    // a plain one is wrapped in a new object.
    if (auto* dictionary = info.as<MutableDictionary>()) description = platform::retained(dictionary);
    else description = platform::make<MutableDictionary>(info.asDictionary());
    for (auto& [controlKey, stored] : m_bindings)
        if (controlKey == key) {
            // Only the reference is swapped: whoever holds the earlier description keeps that one.
            stored = description;
            return;
        }
    m_bindings.emplace_back(key, description);
}

std::vector<std::string> QBBindingsContainer::keys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : m_bindings) keys.push_back(entry.first);
    // Storage is in insertion order, so the sort gives callers a stable order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Reading a missing key also stores an empty description for it.
Value QBBindingsContainer::valueForKey(const platform::Key& key) { return Value(bindingInfoForKey(key.name())); }

void QBBindingsContainer::setValueForKey(const Value& value, const platform::Key& key)
{
    setBindingInfoForKey(value, key.name());
}

std::string QBBindingsContainer::description() const
{
    platform::ValueDictionary all;
    for (const auto& [key, info] : m_bindings) all[key] = Value(info->dictionary());
    return "QBBindingsContainer: " + Value(all).description();
}

QB_REGISTER_CLASS(QBBindingsContainer);
