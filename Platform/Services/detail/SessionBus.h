#pragma once
// Inside the platform layer only: the desktop's message buses through QtDBus.
#include <QDBusConnection>

namespace platform::detail {

/// The session bus that DBUS_SESSION_BUS_ADDRESS names now (one connection per address, so
/// a process that points the variable at another bus gets that bus), Qt's default session
/// bus when it is unset. May be disconnected; main thread.
QDBusConnection sessionBus();
/// The system bus; may be disconnected.
QDBusConnection systemBus();

}  // namespace platform::detail
