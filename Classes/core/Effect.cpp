/*
 * Keeps one float control with its default, limits, lock and side values, and publishes them by
 * key. The class description maps a key to a getter and setter; a setter opens a change notice and
 * then writes its field. New current values are checked and clamped in setCurrentValue, which
 * reset also goes through, while setIsLocked copies the current value into the locked value. The
 * current value is the one atomic field, so it alone may be read while the main thread writes.
 */
#include "Classes/core/Effect.h"

#include "Platform/Foundation/Log.h"

#include <cmath>

const platform::ClassInfo& Effect::staticClassInfo()
{
    // Built on the first call and shared afterwards. A property named here can be read and written
    // by its key, so a new field needs an entry as well as its accessors.
    static const auto info = platform::ClassInfo::describe<Effect>("Effect", Object::staticClassInfo())
                                 .property(kName, &Effect::name, &Effect::setName)
                                 .property(kDefaultValue, &Effect::defaultValue, &Effect::setDefaultValue)
                                 .property(kMinValue, &Effect::minValue, &Effect::setMinValue)
                                 .property(kMaxValue, &Effect::maxValue, &Effect::setMaxValue)
                                 .property(kCurrentValue, &Effect::currentValue, &Effect::setCurrentValue)
                                 .property(kIsEnabled, &Effect::isEnabled, &Effect::setIsEnabled)
                                 .property(kIsLocked, &Effect::isLocked, &Effect::setIsLocked)
                                 .property(kLockedValue, &Effect::lockedValue, &Effect::setLockedValue)
                                 .property(kCachedValue, &Effect::cachedValue, &Effect::setCachedValue)
                                 .property(kWetDryValue, &Effect::wetDryValue, &Effect::setWetDryValue)
                                 .property(kIsReset, &Effect::isReset, &Effect::setIsReset);
    return info;
}

Effect::Effect(std::string name, const Values& values)
    : m_name(std::move(name)),
      m_defaultValue(values.defaultValue),
      m_minValue(values.minValue),
      m_maxValue(values.maxValue),
      m_currentValue(values.currentValue),
      m_isEnabled(values.isEnabled),
      m_isLocked(values.isLocked),
      m_lockedValue(values.lockedValue),
      m_cachedValue(values.currentValue),
      m_wetDryValue(values.wetDryValue)
{
}

platform::Ref<Effect> Effect::effectWithName(std::string name, const Values& values)
{
    // The constructor copies the fields out of `values`, so callers may pass a temporary braced
    // list.
    return platform::make<Effect>(std::move(name), values);
}

void Effect::setName(std::string name)
{
    // The notice opens before the comparison: setting an equal name skips the write but still
    // opens a notice.
    const platform::ChangeNotice notice(*this, kName);
    if (name != m_name) m_name = std::move(name);
}

void Effect::setDefaultValue(float value)
{
    const platform::ChangeNotice notice(*this, kDefaultValue);
    if (value != m_defaultValue) m_defaultValue = value;
}

void Effect::setMinValue(float value)
{
    const platform::ChangeNotice notice(*this, kMinValue);
    if (value != m_minValue) m_minValue = value;
}

void Effect::setMaxValue(float value)
{
    const platform::ChangeNotice notice(*this, kMaxValue);
    if (value != m_maxValue) m_maxValue = value;
}

void Effect::setCurrentValue(float value)
{
    // A NaN or infinity from a controller or a division must never reach the audio side.
    if (!std::isfinite(value)) return;
    const platform::ChangeNotice notice(*this, kCurrentValue);
    // Compared before clamping. With a range of 0 to 1 and a current value of 1, setting 1 stops
    // here, while setting 2 goes on, is clamped to 1 and stored again.
    if (value == currentValue()) return;
    if (m_minValue > value) value = m_minValue;
    else if (m_maxValue < value) value = m_maxValue;
    // isReset() still sees the old value here, so this asks whether the store will flip it. With a
    // default of 0.5, going from 0.5 to 0.7 flips it; going from 0.7 to 0.8 does not.
    if ((value == m_defaultValue) != isReset()) {
        // Opened before the store because isReset has no field of its own and changes at the
        // moment the current value does.
        const platform::ChangeNotice resetNotice(*this, kIsReset);
        // The release store pairs with the acquire load in currentValue().
        m_currentValue.store(value, std::memory_order_release);
    } else {
        m_currentValue.store(value, std::memory_order_release);
    }
}

void Effect::setIsEnabled(bool enabled)
{
    const platform::ChangeNotice notice(*this, kIsEnabled);
    if (enabled != m_isEnabled) m_isEnabled = enabled;
}

void Effect::setIsLocked(bool locked)
{
    const platform::ChangeNotice notice(*this, kIsLocked);
    // Repeating the same flag keeps the value taken at the last switch, even if the current value
    // has moved since.
    if (locked == m_isLocked) return;
    m_isLocked = locked;
    setLockedValue(currentValue());
}

void Effect::setLockedValue(float value)
{
    const platform::ChangeNotice notice(*this, kLockedValue);
    if (value != m_lockedValue) m_lockedValue = value;
}

void Effect::setCachedValue(float value)
{
    const platform::ChangeNotice notice(*this, kCachedValue);
    // Stored as given, without clamping to the range.
    m_cachedValue = value;
}

void Effect::setWetDryValue(float value)
{
    const platform::ChangeNotice notice(*this, kWetDryValue);
    m_wetDryValue = value;
}

void Effect::reset()
{
    setCurrentValue(m_defaultValue);
    // The locked value takes the default directly, without the clamp that setCurrentValue applies.
    setLockedValue(m_defaultValue);
}

platform::Value Effect::valueForUndefinedKey(const platform::Key& key)
{
    // An unknown key is logged and answered with an empty value, so the lookup carries on.
    platform::log("Warning: accessing undefined key \"%@\" in %@", key.name(), className());
    return {};
}

void Effect::setValueForUndefinedKey(const platform::Value&, const platform::Key& key)
{
    platform::log("Warning: setting undefined key \"%@\" in %@", key.name(), className());
}

std::string Effect::description() const
{
    return platform::format("<Effect %@: %f in %f..%f>", m_name, static_cast<double>(currentValue()),
                            static_cast<double>(m_minValue), static_cast<double>(m_maxValue));
}

QB_REGISTER_CLASS(Effect);
