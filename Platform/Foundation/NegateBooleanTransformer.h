#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/ValueTransformer.h"

namespace platform {

/// Gives the opposite Boolean of a value (true for none, false, 0 and empty text), both ways.
/// Registered as "NSNegateBoolean", the name interface files use; any thread.
class PLATFORM_API NegateBooleanTransformer : public ValueTransformer {
    QB_OBJECT(NegateBooleanTransformer)
public:
    /// The negation of the value's Boolean reading.
    Value transformedValue(const Value& value) const override;
};

}  // namespace platform
