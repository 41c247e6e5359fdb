#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <string>

/// Model bindings made from the control's side: each call goes to the shared `QBTModelBinder`
/// with the control as the bound object. Class operations only; the binder's threads.
class QBTModelBinding {
public:
    QBTModelBinding() = delete;

    static void bindKey(platform::Object& control, const std::string& key, const std::string& modelKeyPath,
                        platform::Ref<platform::ValueTransformer> valueTransformer = nullptr);
    /// Looks the transformer up by its registered name; none when no transformer has it.
    static void bindKeyWithTransformerName(platform::Object& control, const std::string& key,
                                           const std::string& modelKeyPath, const std::string& valueTransformerName);
    static void unbindFromModelWithKey(platform::Object& control, const std::string& key);
};
