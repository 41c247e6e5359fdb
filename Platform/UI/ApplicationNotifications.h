#pragma once
#include <string>

namespace platform {

// Names of the notifications the application posts about its own state, on the main thread
// through the default notification centre, without an object.

/// The application is about to stop being the active one (its window loses the focus, or it
/// is about to be hidden or to quit): observers keep what must survive.
inline const std::string kApplicationWillDeactivateNotification = "ApplicationWillDeactivate";

/// The application has become the active one: its window has the focus.
inline const std::string kApplicationDidActivateNotification = "ApplicationDidActivate";

/// Posted with will-deactivate, for the observers written against the resign-active name.
inline const std::string kApplicationWillResignActiveNotification = "ApplicationWillResignActive";

/// The main window was minimised: the application is out of sight.
inline const std::string kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackground";

/// The minimised window is being shown again.
inline const std::string kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForeground";

/// The system runs short of memory (after the delegate heard it): observers let go of what
/// they can make again.
inline const std::string kApplicationDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";

/// The application quits: the last notification before the main loop ends.
inline const std::string kApplicationWillTerminateNotification = "ApplicationWillTerminate";

}  // namespace platform
