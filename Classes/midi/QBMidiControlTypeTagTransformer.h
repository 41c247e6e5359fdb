#pragma once
#include "Platform/Foundation/ValueTransformer.h"

/// A control type's name as its tag ("button" 1 … "rotary-absolute" 6, any other name 0); back from 1 … 6 to the name. Registered with the value transformer registry under its class name; keeps no
/// state; any thread but the render thread.
class QBMidiControlTypeTagTransformer : public platform::ValueTransformer {
    QB_OBJECT(QBMidiControlTypeTagTransformer)
public:
    /// The registered instance.
    static QBMidiControlTypeTagTransformer& valueTransformer();

    platform::Value transformedValue(const platform::Value& value) const override;
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};
