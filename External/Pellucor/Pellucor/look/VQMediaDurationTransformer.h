#pragma once
#include "Platform/Foundation/ValueTransformer.h"

/// Shows a duration in seconds as "hh:mm:ss", or "mm:ss" below an hour. One way only; any
/// thread.
class VQMediaDurationTransformer : public platform::ValueTransformer {
    QB_OBJECT(VQMediaDurationTransformer)
public:
    /// The text for a number of seconds (fractions dropped); none for anything else.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
