/*
 * Picks a bus connection on each call from the environment variable's present value, falling back
 * to Qt's own when it is unset or empty.
 */
#include "Platform/Services/detail/SessionBus.h"

#include <QString>

#include <cstdlib>

namespace platform::detail {

QDBusConnection sessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return QDBusConnection::sessionBus();
    const QString text = QString::fromUtf8(address);
    // Qt reuses a connection by name, so including the address gives each address its own.
    return QDBusConnection::connectToBus(text, QStringLiteral("quib-session ") + text);
}

QDBusConnection systemBus()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return QDBusConnection::systemBus();
    const QString text = QString::fromUtf8(address);
    return QDBusConnection::connectToBus(text, QStringLiteral("quib-system ") + text);
}

}  // namespace platform::detail
