#pragma once
#include <functional>

/// Looks up whether the maker announces a web panel that is due and shows it. No
/// announcement name is configured for the desktop program yet, so a check ends at once
/// without a panel. Main thread.
class QBTWebPanelChecker {
public:
    QBTWebPanelChecker() = delete;

    /// Starts a check; `completion` (may be empty) hears whether a panel was dealt with.
    static void startCheckWithCompletionHandler(const std::function<void(bool)>& completion);
    /// The checks started so far in this process.
    static int checksStarted() noexcept;
};
