#pragma once
#include "Platform/Foundation/Object.h"

#include <string>

/// One beat-synced effect slot of a deck: the effect type (an effect class name, empty for
/// none), whether it is switched on, its parameter and its wet/dry mix. The model side only;
/// the deck's effect container plays it through its bindings. Owned by its deck; main thread.
class FX : public platform::Object {
    QB_OBJECT(FX)
public:
    static inline const platform::Key kType{"type"};
    static inline const platform::Key kEnabled{"enabled"};
    static inline const platform::Key kParameterValue{"parameterValue"};
    static inline const platform::Key kWetDryValue{"wetDryValue"};

    /// A disabled slot without a type, parameter 0, fully wet (1).
    FX() = default;

    const std::string& type() const noexcept { return m_type; }
    void setType(std::string type);
    bool enabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled);
    float parameterValue() const noexcept { return m_parameterValue; }
    void setParameterValue(float value);
    /// 0 dry to 1 wet.
    float wetDryValue() const noexcept { return m_wetDryValue; }
    void setWetDryValue(float value);

private:
    std::string m_type;
    bool m_enabled = false;
    float m_parameterValue = 0.0f;
    float m_wetDryValue = 1.0f;
};
