#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/AnimationCurve.h"

#include <functional>

namespace platform {

/// Groups layer changes: inside a transaction whose actions are disabled, changes of layers
/// no view owns take effect at once instead of animating; otherwise they animate over the
/// transaction's duration along its curve (an enclosing transaction's where it sets none, a
/// quarter second slow at both ends by default), and its completion runs on a later turn once
/// every animation started in it, nested transactions included, has ended. A setting made
/// without an open transaction lasts until the main loop's next turn. Main thread.
class PLATFORM_API Transaction {
public:
    Transaction() = delete;

    static void begin();
    static void commit();
    static void setDisableActions(bool disabled);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
    static void setAnimationCurve(AnimationCurve curve);
    static AnimationCurve animationCurve();
    /// Set before the changes it waits for; runs once even when they started no animation.
    static void setCompletionBlock(std::function<void()> completion);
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
