#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/ApplicationState.h"

#include <functional>
#include <vector>

namespace platform {

/// A step of the application's life, in the order a change of state makes them.
enum class ApplicationEvent : std::uint8_t { willResignActive, didEnterBackground, willEnterForeground, didBecomeActive, willTerminate };

/// The one mapping from what the main window does (gains or loses the focus, is minimised
/// or restored) to the application's state. Each real change of state goes first to the
/// listeners (the application host, whose delegate runs first) and then out as the
/// application's notifications: will-deactivate (with will-resign-active) on leaving the
/// active state, did-enter-background on minimising, will-enter-foreground on restoring,
/// did-activate on reaching the active state; each step goes to the event listeners (the
/// application delegate) just before its notifications. Repeated reports of the same state are
/// dropped. Quitting leaves the active state, enters the background and then posts
/// will-terminate. Owned by the application host; main thread.
class PLATFORM_API ApplicationStateMapper {
public:
    using Listener = std::function<void(ApplicationState from, ApplicationState to)>;
    using EventListener = std::function<void(ApplicationEvent event)>;

    /// Starts inactive: the window has not had the focus yet.
    ApplicationStateMapper() = default;

    ApplicationState state() const noexcept { return _state; }
    /// The window gained (true) or lost the focus.
    void windowFocusChanged(bool focused);
    /// The window was minimised (true) or shown again.
    void windowMinimizedChanged(bool minimized);
    /// Called with each change, before the notifications go out.
    void addListener(Listener listener) { _listeners.push_back(std::move(listener)); }
    /// Called with each step, before that step's notifications.
    void addEventListener(EventListener listener) { _eventListeners.push_back(std::move(listener)); }
    /// The application quits: into the background, then will-terminate. Once; later reports
    /// of the window change nothing.
    void terminate();
    bool isTerminating() const noexcept { return _terminating; }

private:
    void moveTo(ApplicationState state);
    void send(ApplicationEvent event);

    ApplicationState _state = ApplicationState::inactive;
    bool _focused = false;
    bool _minimized = false;
    bool _terminating = false;
    std::vector<Listener> _listeners;
    std::vector<EventListener> _eventListeners;
};

}  // namespace platform
