#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <string>

/// The display range and reset behaviour of one model key path's control, from the bundle's
/// "DJModelParameters.plist" (keyed by anonymous key paths). Made on request; the table is
/// read once and kept. Main thread.
class DJModelParameters : public platform::Object {
    QB_OBJECT(DJModelParameters)
public:
    static inline const platform::Key kAllParameters{"allParameters"};

    DJModelParameters() = default;
    explicit DJModelParameters(platform::ValueDictionary parameters) : m_allParameters(std::move(parameters)) {}

    /// The parameters of `keyPath`'s anonymous form; empty when the table has no entry.
    static platform::Ref<DJModelParameters> modelParametersForKeyPath(const std::string& keyPath);
    /// Drops the loaded table, so that the next request reads the bundle again (tests).
    static void reloadTable();

    const platform::ValueDictionary& allParameters() const { return m_allParameters; }
    /// The lower end of the display range; 0 when missing.
    float minValue() const;
    /// The upper end of the display range; 1 when missing.
    float maxValue() const;
    /// Whether the display value is clipped to 0..1; true when missing.
    bool clipValue() const;
    /// Whether the control snaps to its centre; false when missing.
    bool centerReset() const;
    /// The value a reset sets; (maxValue - |minValue|) / 2 when missing.
    float resetValue() const;
    /// The registered transformer named by the entry, or null (logged when unknown).
    platform::Ref<platform::ValueTransformer> valueTransformer() const;

private:
    float rangeEnd(const char* entry, float missing) const;

    platform::ValueDictionary m_allParameters;
};
