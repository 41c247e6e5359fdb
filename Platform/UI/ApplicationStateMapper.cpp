#include "Platform/UI/ApplicationStateMapper.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

namespace platform {

void ApplicationStateMapper::windowFocusChanged(bool focused)
{
    _focused = focused;
    if (focused) _minimized = false;   // a window that has the focus is on screen
    moveTo(_minimized ? ApplicationState::background : (_focused ? ApplicationState::active : ApplicationState::inactive));
}

void ApplicationStateMapper::windowMinimizedChanged(bool minimized)
{
    _minimized = minimized;
    if (minimized) _focused = false;
    moveTo(_minimized ? ApplicationState::background : (_focused ? ApplicationState::active : ApplicationState::inactive));
}

void ApplicationStateMapper::moveTo(ApplicationState state)
{
    if (state == _state) return;
    const ApplicationState from = _state;
    _state = state;
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& listener : listeners) listener(from, state);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (from == ApplicationState::active) center.post(kApplicationWillDeactivateNotification);
    if (state == ApplicationState::active) center.post(kApplicationDidActivateNotification);
}

}  // namespace platform
