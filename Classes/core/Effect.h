#pragma once
#include "Platform/Foundation/Object.h"

#include <atomic>
#include <string>

/// One continuous control of the model: a named float value with a default, a range it is
/// clamped to, an enabled flag, a lock with the value taken when it was switched, a remembered
/// value for temporary changes and a wet/dry amount. Owned by the model part that holds it
/// (a deck, the mixer, an effect slot); set on the main thread. `currentValue` may be read
/// from any thread.
class Effect : public platform::Object {
    QB_OBJECT(Effect)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kDefaultValue{"defaultValue"};
    static inline const platform::Key kMinValue{"minValue"};
    static inline const platform::Key kMaxValue{"maxValue"};
    static inline const platform::Key kCurrentValue{"currentValue"};
    static inline const platform::Key kIsEnabled{"isEnabled"};
    static inline const platform::Key kIsLocked{"isLocked"};
    static inline const platform::Key kLockedValue{"lockedValue"};
    static inline const platform::Key kCachedValue{"cachedValue"};
    static inline const platform::Key kWetDryValue{"wetDryValue"};
    static inline const platform::Key kIsReset{"isReset"};

    /// The values of one control, as the makers pass them.
    struct Values {
        float defaultValue = 0.0f;
        float minValue = 0.0f;
        float maxValue = 1.0f;
        float currentValue = 0.0f;
        bool isEnabled = true;
        bool isLocked = false;
        float lockedValue = 0.0f;
        float wetDryValue = 0.0f;
    };

    Effect() = default;
    /// Stores every value unchanged (the current value is not clamped); the cached value
    /// starts equal to the current value.
    Effect(std::string name, const Values& values);
    /// A new effect made from `values`.
    static platform::Ref<Effect> effectWithName(std::string name, const Values& values);

    const std::string& name() const { return m_name; }
    /// Stores a copy when the name differs.
    void setName(std::string name);
    float defaultValue() const { return m_defaultValue; }
    void setDefaultValue(float value);
    float minValue() const { return m_minValue; }
    /// Does not re-clamp the current value.
    void setMinValue(float value);
    float maxValue() const { return m_maxValue; }
    /// Does not re-clamp the current value.
    void setMaxValue(float value);
    /// Any thread.
    float currentValue() const noexcept { return m_currentValue.load(std::memory_order_acquire); }
    /// Clamps to the range and announces `isReset` when it flips; a non-finite value is ignored.
    void setCurrentValue(float value);
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool enabled);
    bool isLocked() const { return m_isLocked; }
    /// On a change of the flag, takes the current value as the locked value.
    void setIsLocked(bool locked);
    float lockedValue() const { return m_lockedValue; }
    void setLockedValue(float value);
    float cachedValue() const { return m_cachedValue; }
    void setCachedValue(float value);
    float wetDryValue() const { return m_wetDryValue; }
    void setWetDryValue(float value);
    /// Whether the current value equals the default exactly.
    bool isReset() const { return currentValue() == m_defaultValue; }
    /// Accepts anything and changes nothing, so that setting the key by name is harmless.
    void setIsReset(bool) {}
    /// Sets the current value to the default (clamped), then the locked value to the default.
    void reset();

    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;
    std::string description() const override;

private:
    std::string m_name;
    float m_defaultValue = 0.0f;
    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    std::atomic<float> m_currentValue{0.0f};
    bool m_isEnabled = true;
    bool m_isLocked = false;
    float m_lockedValue = 0.0f;
    float m_cachedValue = 0.0f;
    float m_wetDryValue = 0.0f;
};
