#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

namespace qbtest {

/// A message bus of the test's own: starts `dbus-daemon --session`, points
/// DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS at it while it lives, then ends the
/// daemon by its process ID and puts the variables back. The user's buses are never touched.
/// Test thread.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    /// Whether the daemon runs; empty address otherwise.
    bool started() const noexcept { return !_address.empty(); }
    const std::string& address() const noexcept { return _address; }

private:
    pid_t _pid = -1;
    std::string _address;
    std::optional<std::string> _savedSession;
    std::optional<std::string> _savedSystem;
};

}  // namespace qbtest
