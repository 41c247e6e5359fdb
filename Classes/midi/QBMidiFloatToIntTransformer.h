#pragma once
#include "Platform/Foundation/ValueTransformer.h"

/// Shows a value unchanged and takes back a number as the nearest whole number (halves away from zero). Registered with the value transformer registry under its class name; keeps no
/// state; any thread but the render thread.
class QBMidiFloatToIntTransformer : public platform::ValueTransformer {
    QB_OBJECT(QBMidiFloatToIntTransformer)
public:
    /// The registered instance.
    static QBMidiFloatToIntTransformer& valueTransformer();

    platform::Value transformedValue(const platform::Value& value) const override;
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};
