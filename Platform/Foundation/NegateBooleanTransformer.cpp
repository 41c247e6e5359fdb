/*
 * Turns a value into the negation of its toBool() reading, so 0 gives true, and registers the
 * class when its library loads.
 */
#include "Platform/Foundation/NegateBooleanTransformer.h"

#include "Platform/Foundation/ClassRegistry.h"

namespace platform {

const ClassInfo& NegateBooleanTransformer::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::describe<NegateBooleanTransformer>("NegateBooleanTransformer", ValueTransformer::staticClassInfo());
    return info;
}

Value NegateBooleanTransformer::transformedValue(const Value& value) const { return Value(!value.toBool()); }

QB_REGISTER_CLASS(NegateBooleanTransformer);

}  // namespace platform
