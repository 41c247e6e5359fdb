#pragma once
#include "Platform/Foundation/ValueTransformer.h"

/// Shows a tempo as its rounded whole number ("128" for 127.6). One way only; any thread.
class VQMediaFloatRoundingTransformer : public platform::ValueTransformer {
    QB_OBJECT(VQMediaFloatRoundingTransformer)
public:
    /// The text of the rounded number; none for anything that is not a number.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
