#pragma once
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/ValueTransformer.h"

/// A value transformer that may shape its result by the model key path it serves (a range
/// read from the model parameters, a unit per control). The base ignores the path. Shared
/// through the value transformer registry; any thread.
class DJModelValueTransformer : public platform::ValueTransformer {
    QB_OBJECT(DJModelValueTransformer)
public:
    /// The shown value of `value` at model key path `keyPath`; the base gives `transformedValue`.
    virtual platform::Value transformedValueForKeyPath(const platform::Value& value, const platform::KeyPath& keyPath) const;
};
