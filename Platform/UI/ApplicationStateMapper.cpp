/*
 * Derives one state from two remembered facts, focus and minimising, and turns its changes into
 * ordered steps. Window reports update the facts and call moveTo, which tells the state listeners
 * and then passes the steps to send. terminate uses the same path and then shuts out later
 * reports.
 */
#include "Platform/UI/ApplicationStateMapper.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

namespace platform {

// Losing the focus while minimised keeps the background state, so moveTo drops that report.
void ApplicationStateMapper::windowFocusChanged(bool focused)
{
    if (_terminating) return;
    _focused = focused;
    if (focused) _minimized = false;   // a window that has the focus is on screen
    moveTo(_minimized ? ApplicationState::background : (_focused ? ApplicationState::active : ApplicationState::inactive));
}

void ApplicationStateMapper::windowMinimizedChanged(bool minimized)
{
    if (_terminating) return;
    _minimized = minimized;
    // Clearing the focus makes a restored window inactive until it reports the focus again.
    if (minimized) _focused = false;
    moveTo(_minimized ? ApplicationState::background : (_focused ? ApplicationState::active : ApplicationState::inactive));
}

// From active this sends willResignActive, didEnterBackground and willTerminate; from a minimised
// window only willTerminate, as the state does not change.
void ApplicationStateMapper::terminate()
{
    if (_terminating) return;
    moveTo(ApplicationState::background);
    _terminating = true;
    send(ApplicationEvent::willTerminate);
}

void ApplicationStateMapper::moveTo(ApplicationState state)
{
    if (state == _state) return;
    const ApplicationState from = _state;
    // Stored before anyone is called, so listeners that ask state() get the new one.
    _state = state;
    // Iterates over a copy, so a listener may add another during the call; the newcomer hears the
    // next change.
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& listener : listeners) listener(from, state);
    if (from == ApplicationState::active) send(ApplicationEvent::willResignActive);
    if (state == ApplicationState::background) send(ApplicationEvent::didEnterBackground);
    if (from == ApplicationState::background) send(ApplicationEvent::willEnterForeground);
    if (state == ApplicationState::active) send(ApplicationEvent::didBecomeActive);
}

void ApplicationStateMapper::send(ApplicationEvent event)
{
    const std::vector<EventListener> listeners = _eventListeners;
    for (const EventListener& listener : listeners) listener(event);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    switch (event) {
    case ApplicationEvent::willResignActive:
        center.post(kApplicationWillDeactivateNotification);
        center.post(kApplicationWillResignActiveNotification);
        break;
    case ApplicationEvent::didEnterBackground: center.post(kApplicationDidEnterBackgroundNotification); break;
    case ApplicationEvent::willEnterForeground: center.post(kApplicationWillEnterForegroundNotification); break;
    case ApplicationEvent::didBecomeActive: center.post(kApplicationDidActivateNotification); break;
    case ApplicationEvent::willTerminate: center.post(kApplicationWillTerminateNotification); break;
    }
}

}  // namespace platform
