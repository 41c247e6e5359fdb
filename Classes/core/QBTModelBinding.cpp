/*
 * Forwards bindings made from the control's side to the shared binder, looked up anew on each
 * call. While no shared binder is registered, the calls do nothing and log nothing.
 */
#include "Classes/core/QBTModelBinding.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTModelBinder.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

namespace {
// Null when the shared instance is absent or is not a binder, so callers test the result.
platform::Ref<QBTModelBinder> sharedBinder()
{
    return platform::dynamicRefCast<QBTModelBinder>(QBSingletonController::sharedInstanceForClass(QBTModelBinder::staticClassInfo()));
}
}  // namespace

void QBTModelBinding::bindKey(platform::Object& control, const std::string& key, const std::string& modelKeyPath,
                              platform::Ref<platform::ValueTransformer> valueTransformer)
{
    if (auto binder = sharedBinder()) binder->bindObject(&control, key, modelKeyPath, std::move(valueTransformer));
}

void QBTModelBinding::bindKeyWithTransformerName(platform::Object& control, const std::string& key,
                                                 const std::string& modelKeyPath, const std::string& valueTransformerName)
{
    // An empty name skips the lookup and leaves the transformer null, in which case the model's
    // value reaches the control unchanged.
    auto transformer =
        valueTransformerName.empty() ? nullptr : platform::ValueTransformerRegistry::shared().lookup(valueTransformerName);
    bindKey(control, key, modelKeyPath, std::move(transformer));
}

void QBTModelBinding::unbindFromModelWithKey(platform::Object& control, const std::string& key)
{
    if (auto binder = sharedBinder()) binder->unbindObject(control, key);
}
