#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The value transformers that bindings and interface files name, by name. Holds the Boolean
/// negation as "NSNegateBoolean" from the start. One per process; any thread.
class PLATFORM_API ValueTransformerRegistry {
public:
    /// The name interface files give the Boolean negation.
    static constexpr std::string_view kNegateBooleanName = "NSNegateBoolean";

    /// The process's registry.
    static ValueTransformerRegistry& shared();

    /// Registers `transformer` under `name`, replacing one of that name; a null transformer
    /// removes the name.
    void add(std::string_view name, Ref<ValueTransformer> transformer);
    /// The transformer registered under `name`, or null.
    Ref<ValueTransformer> lookup(std::string_view name) const;
    /// The registered names, sorted.
    std::vector<std::string> names() const;

private:
    ValueTransformerRegistry();

    mutable std::mutex _lock;
    std::map<std::string, Ref<ValueTransformer>, std::less<>> _transformers;
};

}  // namespace platform
