#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

class View;

/// What a view tells assistive technology when it changes by itself or by the user: a
/// slider's value, a control's selected or enabled state. The window host listens and hands
/// the change of a labelled view on screen to the desktop's accessibility, while assistive
/// technology is listening; without a listener a change costs one test. Main thread.
class PLATFORM_API AccessibilityNotices {
public:
    enum class Change { value, state };
    using Listener = void (*)(View& view, Change change);

    AccessibilityNotices() = delete;

    /// The one listener (the window host's), or none.
    static void setListener(Listener listener) noexcept;
    static void post(View& view, Change change);
};

}  // namespace platform
