#pragma once
#include "Platform/Foundation/Export.h"

class QAccessibleEvent;

namespace platform {

/// Where the window hosts send what their labelled views announce: to the desktop's
/// accessibility, which passes it on while assistive technology listens, or to a sink that a
/// test installs to hear it. Main thread.
class PLATFORM_API AccessibilityAnnouncer {
public:
    using Sink = void (*)(QAccessibleEvent* event);

    AccessibilityAnnouncer() = delete;

    /// Installs `sink` (none: the desktop's accessibility again) and answers the one before.
    static Sink install(Sink sink) noexcept;
    /// Whether an announcement made now would be heard.
    static bool isListening();
    static void announce(QAccessibleEvent& event);
};

}  // namespace platform
