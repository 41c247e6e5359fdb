/*
 * Stores pickup values by key name and grows a tree of child states as key paths are read. Reads
 * and writes share one dictionary under a lock.
 */
#include "Classes/core/PickupState.h"

using platform::Key;
using platform::Value;

const platform::ClassInfo& PickupState::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<PickupState>("PickupState", Object::staticClassInfo());
    return info;
}

Value PickupState::valueForKey(const Key& key)
{
    const std::lock_guard guard(m_lock);
    if (auto found = m_state.find(key.name()); found != m_state.end()) return found->second;
    if (key == kValue) return Value(0.0f);
    if (key == kActive) return Value(false);
    // The child is stored before it is returned, so a value written into it is found again by the
    // next read of the same path.
    Value child(platform::make<PickupState>());
    m_state.emplace(key.name(), child);
    return child;
}

void PickupState::setValueForKey(const Value& value, const Key& key)
{
    // Declared before the lock, so it is destroyed after the mutex is released.
    const platform::ChangeNotice notice(*this, key);
    const std::lock_guard guard(m_lock);
    m_state[key.name()] = value;
}

QB_REGISTER_CLASS(PickupState);
