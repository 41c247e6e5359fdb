/*
 * Keeps named transformers in a map that one mutex guards, in a single instance built on first
 * use. Lookups return counted references, so a transformer in use outlives its replacement or
 * removal.
 */
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include "Platform/Foundation/NegateBooleanTransformer.h"

namespace platform {

ValueTransformerRegistry::ValueTransformerRegistry()
{
    _transformers.emplace(std::string(kNegateBooleanName), make<NegateBooleanTransformer>());
}

ValueTransformerRegistry& ValueTransformerRegistry::shared()
{
    static ValueTransformerRegistry registry;
    return registry;
}

void ValueTransformerRegistry::add(std::string_view name, Ref<ValueTransformer> transformer)
{
    // Keep this declared above the guard: locals die in reverse order, so the mutex, which is not
    // recursive, is released first.
    Ref<ValueTransformer> previous;  // released after unlocking: a transformer's destructor may look names up
    const std::lock_guard guard(_lock);
    auto found = _transformers.find(name);
    // Removing a name that is not registered does nothing.
    if (!transformer) {
        if (found != _transformers.end()) {
            previous = std::move(found->second);
            _transformers.erase(found);
        }
        return;
    }
    if (found != _transformers.end()) previous = std::exchange(found->second, std::move(transformer));
    else _transformers.emplace(std::string(name), std::move(transformer));
}

Ref<ValueTransformer> ValueTransformerRegistry::lookup(std::string_view name) const
{
    const std::lock_guard guard(_lock);
    auto found = _transformers.find(name);
    // The reference is copied before the guard unlocks, so a concurrent `add` cannot release the
    // transformer in between.
    return found == _transformers.end() ? Ref<ValueTransformer>() : found->second;
}

std::vector<std::string> ValueTransformerRegistry::names() const
{
    const std::lock_guard guard(_lock);
    std::vector<std::string> names;
    for (const auto& [name, transformer] : _transformers) names.push_back(name);
    return names;
}

}  // namespace platform
