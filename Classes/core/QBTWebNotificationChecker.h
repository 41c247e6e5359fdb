#pragma once

/// Asks the maker's message endpoint whether there is a message for this version and device.
/// No endpoint is configured for the desktop program yet, so no check starts: every request
/// answers that none was started. Main thread.
class QBTWebNotificationChecker {
public:
    QBTWebNotificationChecker() = delete;

    /// Starts a check (`pushNotification`: caused by a push notification); true when one started.
    static bool startCheckWithPushNotification(bool pushNotification);
    /// The checks asked for so far in this process.
    static int checksRequested() noexcept;
};
