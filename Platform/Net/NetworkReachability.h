#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

/// Whether the network can be reached now, without setting up a connection first: some
/// default route (IPv4 or IPv6) goes out through an interface that is up and running. Read
/// from the kernel's routing tables and the interfaces' flags; a test installs its own probe.
/// Any thread but the render thread.
class PLATFORM_API NetworkReachability {
public:
    /// Reachable or not, or none when the state cannot be read.
    using Probe = std::function<std::optional<bool>()>;

    NetworkReachability() = delete;

    /// The installed probe's answer, else the system's.
    static std::optional<bool> isReachable();
    /// Replaces the system's probe (tests); an empty one restores it.
    static void setProbe(Probe probe);

    /// The system's answer: a default route through an interface that is up and running.
    static std::optional<bool> systemProbe();
    /// The interfaces that carry a default route in an IPv4 routing table as the kernel
    /// writes it ("/proc/net/route": a header line, then "Iface Destination Gateway …" with
    /// hexadecimal addresses).
    static std::set<std::string> defaultRouteInterfacesIPv4(std::string_view table);
    /// The same for the IPv6 table ("/proc/net/ipv6_route": destination, prefix length, …,
    /// the interface's name last).
    static std::set<std::string> defaultRouteInterfacesIPv6(std::string_view table);
};

}  // namespace platform
