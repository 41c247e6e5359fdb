#pragma once
#include "Platform/Foundation/ValueTransformer.h"

#include <string>

/// A loop length in beats as the upper-case label text of its count with "BEAT" or "BEATS"
/// ("1 BEAT", "4 BEATS", "1/2 BEAT", "3/4 BEAT"), translated through the strings table; one
/// way only. Registered under its class name. Any thread but the render thread.
class BeatIntervalUppercaseLabelTransformer : public platform::ValueTransformer {
    QB_OBJECT(BeatIntervalUppercaseLabelTransformer)
public:
    BeatIntervalUppercaseLabelTransformer() = default;

    /// The label of a number; none for anything else.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }

    /// The count of `beats` as text: whole counts as they stand, 0.75 as "3/4", a shorter
    /// length as "1/" and its reciprocal.
    static std::string beatCountText(double beats);
};
