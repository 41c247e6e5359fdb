#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

namespace platform {

/// Turns a model value into the value a control shows, and, where it can, back. The base is
/// the identity both ways; subclasses override. Shared through ValueTransformerRegistry, so a
/// transformer keeps no per-use state; any thread.
class PLATFORM_API ValueTransformer : public Object {
    QB_OBJECT(ValueTransformer)
public:
    /// The shown value for a model value.
    virtual Value transformedValue(const Value& value) const;
    /// The model value for a shown value; none when `allowsReverseTransformation` is false.
    virtual Value reverseTransformedValue(const Value& value) const;
    /// Whether `reverseTransformedValue` gives model values; true for the base.
    virtual bool allowsReverseTransformation() const { return true; }
};

}  // namespace platform
