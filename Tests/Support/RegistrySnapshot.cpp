/*
 * Copies three process-wide registries by name and later writes the copies back. Shared instances
 * are restored as a whole, while transformers and classes are registered again only where the live
 * pointer differs. Instances about to lose their place are first parked in a list that is never
 * freed.
 */
#include "Support/RegistrySnapshot.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <vector>

namespace qbtest {

namespace {

/// Shared instances a snapshot dropped from the registry, kept for the life of the process.
std::vector<platform::Ref<platform::Object>>& droppedInstances()
{
    // Allocated with new and never deleted, so no destructor releases the parked instances at
    // process exit.
    static auto* dropped = new std::vector<platform::Ref<platform::Object>>;
    return *dropped;
}

}  // namespace

RegistrySnapshot::RegistrySnapshot() : _instances(QBSingletonController::sharedInstances())
{
    const auto& transformers = platform::ValueTransformerRegistry::shared();
    for (const std::string& name : transformers.names()) _transformers.emplace(name, transformers.lookup(name));
    const auto& classes = platform::ClassRegistry::shared();
    for (const std::string& name : classes.names()) _classes.emplace(name, classes.lookup(name));
}

RegistrySnapshot::~RegistrySnapshot()
{
    // Has to run before the restore below, while the new instances are still listed. Pointers are
    // compared as well as names, so an instance swapped in under an old name is parked too.
    for (auto& [name, instance] : QBSingletonController::sharedInstances()) {
        const auto kept = _instances.find(name);
        if (kept == _instances.end() || kept->second.get() != instance.get()) droppedInstances().push_back(std::move(instance));
    }
    QBSingletonController::restoreSharedInstances(_instances);

    auto& transformers = platform::ValueTransformerRegistry::shared();
    for (const std::string& name : transformers.names())
        if (!_transformers.contains(name)) transformers.add(name, nullptr);
    for (const auto& [name, transformer] : _transformers)
        if (transformers.lookup(name).get() != transformer.get()) transformers.add(name, transformer);

    auto& classes = platform::ClassRegistry::shared();
    for (const auto& [name, info] : _classes)
        if (classes.lookup(name) != info) classes.add(*info);
}

}  // namespace qbtest
