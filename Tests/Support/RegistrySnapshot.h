#pragma once
#include "Classes/core/QBSingletonController.h"

#include "Platform/Foundation/ClassInfo.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <map>
#include <string>

namespace qbtest {

/// The process-wide registries as they were when it was made, put back when it goes, so that
/// what a test registers never reaches another: the shared instances, the value transformers,
/// and the classes it replaced (a class a test adds under a new name stays, harmless, since
/// the class registry cannot forget a name). Shared instances registered meanwhile leave the
/// registry but stay alive, as shared instances always have: others may still hold them.
/// Main thread.
class RegistrySnapshot {
public:
    RegistrySnapshot();
    ~RegistrySnapshot();
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

private:
    QBSingletonController::SharedInstances _instances;
    std::map<std::string, platform::Ref<platform::ValueTransformer>> _transformers;
    std::map<std::string, const platform::ClassInfo*> _classes;
};

}  // namespace qbtest
