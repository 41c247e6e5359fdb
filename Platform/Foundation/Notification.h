#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <string>

namespace platform {

class Object;

/// One posted notification: its name, the object that posted it (may be null) and the
/// user info.
struct PLATFORM_API Notification {
    std::string name;
    Ref<Object> object;
    ValueDictionary userInfo;
};

}  // namespace platform
