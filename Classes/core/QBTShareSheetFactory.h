#pragma once
#include "Platform/Services/ShareSheet.h"

#include <vector>

/// Makes the program's shares: the destinations of the program's own that go with every share
/// sheet (Facebook, then Twitter: the desktop has no posting service of the system's that
/// would make them unneeded) and the item provider that gives each destination its text and
/// logs the share. Main thread.
class QBTShareSheetFactory {
public:
    QBTShareSheetFactory() = delete;

    static std::vector<platform::Ref<platform::ShareActivity>> sharingActivities();
    /// `request` with an item provider made of its texts (each under its destination's
    /// activity type, the link under the browser's) and the program's destinations.
    static platform::ShareRequest sharingRequestWithItems(platform::ShareRequest request);
};
