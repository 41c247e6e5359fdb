/*
 * Supplies the transformer base's identity mapping and its class description, parented to
 * Object's.
 */
#include "Platform/Foundation/ValueTransformer.h"

#include "Platform/Foundation/ClassRegistry.h"

namespace platform {

const ClassInfo& ValueTransformer::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<ValueTransformer>("ValueTransformer", Object::staticClassInfo());
    return info;
}

Value ValueTransformer::transformedValue(const Value& value) const { return value; }

Value ValueTransformer::reverseTransformedValue(const Value& value) const
{
    // Reuses the forward mapping, so a subclass overriding only that must be its own inverse.
    return allowsReverseTransformation() ? transformedValue(value) : Value();
}

QB_REGISTER_CLASS(ValueTransformer);

}  // namespace platform
