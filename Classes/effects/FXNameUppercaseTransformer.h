#pragma once
#include "Classes/effects/FXNameTransformer.h"

/// The effect's shown name in capitals, for displays that show capitals only (a hardware
/// controller's screen, the effects tool views). Registered with the value transformer
/// registry under its class name. Keeps no per-use state; any thread but the render thread.
class FXNameUppercaseTransformer : public FXNameTransformer {
    QB_OBJECT(FXNameUppercaseTransformer)
public:
    using FXNameTransformer::FXNameTransformer;

    /// FXNameTransformer's name in capitals; none stays none.
    platform::Value transformedValue(const platform::Value& value) const override;
};
