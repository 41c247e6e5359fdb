#pragma once
#include "Platform/Foundation/ValueTransformer.h"

/// A button mode's name as a number: "toggle" 1, "hold" 2, "on" 3, "off" 4, any other name 0; back from 1 … 4 to the name. For the mapping editor's mode menu. Registered with the value transformer registry under its class name; keeps no
/// state; any thread but the render thread.
class QBMidiButtonModeTagTransformer : public platform::ValueTransformer {
    QB_OBJECT(QBMidiButtonModeTagTransformer)
public:
    /// The registered instance.
    static QBMidiButtonModeTagTransformer& valueTransformer();

    platform::Value transformedValue(const platform::Value& value) const override;
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};
