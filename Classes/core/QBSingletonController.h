#pragma once

#include "Platform/Foundation/ClassInfo.h"
#include "Platform/Foundation/Object.h"

#include <string>
#include <unordered_map>

/// The registry of the program's shared instances by class name: the one instance of each
/// controller, made on first request and kept for the life of the process. Class operations
/// only; main thread.
class QBSingletonController {
public:
    QBSingletonController() = delete;

    /// Stores `instance` under `className`, replacing an earlier one; a null instance is not
    /// stored and logs "Warning: could not register instance for class: …".
    static void registerSharedInstanceForClassName(const platform::Ref<platform::Object>& instance,
                                                   const std::string& className);
    /// The same under the class's name.
    static void registerSharedInstanceForClass(const platform::Ref<platform::Object>& instance,
                                               const platform::ClassInfo& info);
    /// The registered instance; otherwise the class's own shared instance where it has one,
    /// else a new instance, registered and returned. Null (after the warning) when there is
    /// no such class or it gives no instance; a later request tries again.
    static platform::Ref<platform::Object> sharedInstanceForClassWithName(const std::string& className);
    /// The same under the class's name.
    static platform::Ref<platform::Object> sharedInstanceForClass(const platform::ClassInfo& info);

    using SharedInstances = std::unordered_map<std::string, platform::Ref<platform::Object>>;
    /// Every registered instance by class name.
    static SharedInstances sharedInstances();
    /// Registers exactly `instances`, as an earlier sharedInstances() gave them, so that tests
    /// can put the registry back as they found it.
    static void restoreSharedInstances(SharedInstances instances);
};
