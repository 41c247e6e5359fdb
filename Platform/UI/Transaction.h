#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

/// Groups layer changes: inside a transaction whose actions are disabled, changes of layers
/// no view owns take effect at once instead of animating. Disabling without an open
/// transaction lasts until the main loop's next turn. Main thread.
class PLATFORM_API Transaction {
public:
    Transaction() = delete;

    static void begin();
    static void commit();
    static void setDisableActions(bool disabled);
    static bool disableActions();
    /// Asks every window that shows a changed layer to draw its next frame now.
    static void flush();
};

/// Disables implicit animations for the length of a scope.
class PLATFORM_API ActionsDisabled {
public:
    ActionsDisabled();
    ~ActionsDisabled();
    ActionsDisabled(const ActionsDisabled&) = delete;
    ActionsDisabled& operator=(const ActionsDisabled&) = delete;
};

}  // namespace platform
