#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/ApplicationState.h"

#include <functional>
#include <vector>

namespace platform {

/// The one mapping from what the main window does (gains or loses the focus, is minimised
/// or restored) to the application's state. Each real change of state goes first to the
/// listeners (the application host, whose delegate runs first) and then out as the
/// application's notifications: will-deactivate on leaving the active state, did-activate on
/// reaching it; repeated reports of the same state are dropped. Owned by the application
/// host; main thread.
class PLATFORM_API ApplicationStateMapper {
public:
    using Listener = std::function<void(ApplicationState from, ApplicationState to)>;

    /// Starts inactive: the window has not had the focus yet.
    ApplicationStateMapper() = default;

    ApplicationState state() const noexcept { return _state; }
    /// The window gained (true) or lost the focus.
    void windowFocusChanged(bool focused);
    /// The window was minimised (true) or shown again.
    void windowMinimizedChanged(bool minimized);
    /// Called with each change, before the notifications go out.
    void addListener(Listener listener) { _listeners.push_back(std::move(listener)); }

private:
    void moveTo(ApplicationState state);

    ApplicationState _state = ApplicationState::inactive;
    bool _focused = false;
    bool _minimized = false;
    std::vector<Listener> _listeners;
};

}  // namespace platform
