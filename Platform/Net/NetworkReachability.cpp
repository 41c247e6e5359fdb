/*
 * Tells whether a default route leaves through a working interface by joining two sources: the
 * kernel's routing tables name the interfaces with such a route, and getifaddrs gives the
 * interfaces' flags. The table parsers work on text handed to them, so only the system probe reads
 * files. An installed probe, kept with its mutex in function-local statics, replaces the whole
 * procedure.
 */
#include "Platform/Net/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::mutex& probeLock()
{
    static std::mutex lock;
    return lock;
}

NetworkReachability::Probe& installedProbe()
{
    static NetworkReachability::Probe probe;
    return probe;
}

std::optional<std::string> fileContents(const char* path)
{
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> found;
    std::istringstream stream{std::string(line)};
    for (std::string word; stream >> word;) found.push_back(word);
    return found;
}

// Passes each line without its newline. A final newline gives no extra empty line, because the
// loop ends once the table is empty: "a\nb\n" visits "a" and "b".
template <class Visit>
void forEachLine(std::string_view table, Visit visit)
{
    while (!table.empty()) {
        const auto end = table.find('\n');
        visit(table.substr(0, end));
        if (end == std::string_view::npos) break;
        table.remove_prefix(end + 1);
    }
}

}  // namespace

std::optional<bool> NetworkReachability::isReachable()
{
    Probe probe;
    {
        // The probe is copied under the lock and called after its release, so a slow probe blocks
        // nobody and a probe may itself call setProbe without a deadlock.
        const std::lock_guard guard(probeLock());
        probe = installedProbe();
    }
    return probe ? probe() : systemProbe();
}

void NetworkReachability::setProbe(Probe probe)
{
    const std::lock_guard guard(probeLock());
    installedProbe() = std::move(probe);
}

std::set<std::string> NetworkReachability::defaultRouteInterfacesIPv4(std::string_view table)
{
    std::set<std::string> interfaces;
    bool header = true;
    forEachLine(table, [&](std::string_view line) {
        if (std::exchange(header, false)) return;
        const auto fields = words(line);
        // Iface Destination Gateway Flags RefCnt Use Metric Mask …: a default route goes to 0/0.
        if (fields.size() < 8) return;
        if (fields[1] == "00000000" && fields[7] == "00000000") interfaces.insert(fields[0]);
    });
    return interfaces;
}

std::set<std::string> NetworkReachability::defaultRouteInterfacesIPv6(std::string_view table)
{
    std::set<std::string> interfaces;
    forEachLine(table, [&](std::string_view line) {
        const auto fields = words(line);
        // Destination, its prefix length, source, its length, next hop, metric, counts, flags, name.
        if (fields.size() < 10) return;
        // The 32 digits are the address's 128 bits in hexadecimal. The IPv6 table can hold default
        // entries on the loopback interface, which is up even offline and would pass the flag test
        // later.
        if (fields[0] == std::string(32, '0') && fields[1] == "00" && fields[9] != "lo") interfaces.insert(fields[9]);
    });
    return interfaces;
}

std::optional<bool> NetworkReachability::systemProbe()
{
    const auto ipv4 = fileContents("/proc/net/route");
    const auto ipv6 = fileContents("/proc/net/ipv6_route");
    // One unreadable table counts as a table without routes; only when both fail is the state
    // unknown. Tables that can be read but hold no default route give a definite false.
    if (!ipv4 && !ipv6) return std::nullopt;
    std::set<std::string> routed = ipv4 ? defaultRouteInterfacesIPv4(*ipv4) : std::set<std::string>{};
    if (ipv6) routed.merge(defaultRouteInterfacesIPv6(*ipv6));
    if (routed.empty()) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    bool reachable = false;
    for (const ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An interface can appear several times in the list, once for each address; the first
        // entry that is routed, up and running settles the answer.
        reachable = entry->ifa_name && routed.contains(entry->ifa_name) && (flags & IFF_UP) && (flags & IFF_RUNNING);
    }
    freeifaddrs(list);
    return reachable;
}

}  // namespace platform
