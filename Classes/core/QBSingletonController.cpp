/*
 * Keeps one map from class name to instance, which every operation here reaches through
 * registry(). A request by class turns into a request by name; a miss in the map creates the
 * instance through the class registry and stores it on the way out. No lock guards the map, so the
 * operations rely on the main-thread assertion.
 */
#include "Classes/core/QBSingletonController.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"

#include <unordered_map>

namespace {
// Lives as long as the process: registered controllers are never released.
QBSingletonController::SharedInstances& registry()
{
    // Allocated and not deleted, so no static destructor releases the controllers at exit. The 10
    // is a starting bucket count, not a limit.
    static auto* instances = new QBSingletonController::SharedInstances(10);
    return *instances;
}
}  // namespace

void QBSingletonController::registerSharedInstanceForClassName(const platform::Ref<platform::Object>& instance,
                                                               const std::string& className)
{
    QB_ASSERT_MAIN_THREAD();
    if (!instance) {
        platform::log("Warning: could not register instance for class: %@", className);
        return;
    }
    registry()[className] = instance;
}

void QBSingletonController::registerSharedInstanceForClass(const platform::Ref<platform::Object>& instance,
                                                           const platform::ClassInfo& info)
{
    registerSharedInstanceForClassName(instance, info.name());
}

platform::Ref<platform::Object> QBSingletonController::sharedInstanceForClassWithName(const std::string& className)
{
    QB_ASSERT_MAIN_THREAD();
    if (const auto found = registry().find(className); found != registry().end()) return found->second;

    platform::Ref<platform::Object> instance;
    if (const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(className))
        instance = info->answers("sharedInstance") ? info->sharedInstance() : info->create();
    // A null instance is refused here, so no empty entry is left behind for the find above to
    // return on the next request.
    registerSharedInstanceForClassName(instance, className);
    return instance;
}

platform::Ref<platform::Object> QBSingletonController::sharedInstanceForClass(const platform::ClassInfo& info)
{
    return sharedInstanceForClassWithName(info.name());
}

QBSingletonController::SharedInstances QBSingletonController::sharedInstances()
{
    QB_ASSERT_MAIN_THREAD();
    // Returned by value: the caller's map does not change with later registrations, and its
    // references can be handed back to restoreSharedInstances.
    return registry();
}

void QBSingletonController::restoreSharedInstances(SharedInstances instances)
{
    QB_ASSERT_MAIN_THREAD();
    registry() = std::move(instances);
}
