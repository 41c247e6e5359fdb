// The network counts as reachable when a default route goes out through an interface that is
// up and running: the kernel's routing tables are read as it writes them.
#include "Platform/Net/NetworkReachability.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::NetworkReachability;

// The table holds the rows alone, as the test puts the header line in front. The interfaces are a
// set, so the order of the rows does not matter.
struct RouteCase {
    const char* name;
    const char* table;
    std::set<std::string> interfaces;
};

constexpr const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

class NetworkReachabilityIPv4Test : public ::testing::TestWithParam<RouteCase> {};

TEST_P(NetworkReachabilityIPv4Test, FindsTheInterfacesOfTheDefaultRoutes)
{
    EXPECT_EQ(NetworkReachability::defaultRouteInterfacesIPv4(std::string(kHeader) + GetParam().table), GetParam().interfaces);
}

// The rows that count have zeros for both destination and mask; the local net has neither. The
// last row of TwoDefaults ends without a newline and must still be read. ShortLine breaks off
// after the gateway, before its mask, and is passed over. Empty leaves just the header line.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkReachabilityIPv4Test,
    ::testing::Values(
        RouteCase{"OneDefault", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", {"eth0"}},
        RouteCase{"TwoDefaults", "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                 "eth1\t00000000\t0101000A\t0003\t0\t0\t100\t00000000\t0\t0\t0", {"wlan0", "eth1"}},
        RouteCase{"OnlyTheLocalNet", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", {}},
        RouteCase{"ShortLine", "eth0\t00000000\t0102A8C0\n", {}},
        RouteCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkReachabilityTest, FindsTheDefaultRoutesOfTheIPv6TableButNotTheLoopback)
{
    const std::string zero(32, '0');
    // The first row is a default route: a zero destination with prefix length 00. The second has
    // the prefix length 40, which is hexadecimal for 64, and so covers one network. The third
    // looks like a default route too, but it goes out through lo and must not count.
    const std::string table = zero + " 00 " + zero + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 enp3s0\n" +
                              "fe800000000000000000000000000000 40 " + zero + " 00 " + zero + " 00000100 00000001 00000000 00000001 enp3s0\n" +
                              zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n";
    EXPECT_EQ(NetworkReachability::defaultRouteInterfacesIPv6(table), std::set<std::string>{"enp3s0"});
    // Text that is no table gives an empty set and not a failure.
    EXPECT_TRUE(NetworkReachability::defaultRouteInterfacesIPv6("garbage").empty());
}

TEST(NetworkReachabilityTest, AnInstalledProbeAnswersUntilItIsTakenAway)
{
    // An empty optional is a third answer beside true and false: the state is not known.
    // isReachable() must pass it on unchanged.
    NetworkReachability::setProbe([] { return std::optional<bool>(); });
    EXPECT_FALSE(NetworkReachability::isReachable().has_value());
    NetworkReachability::setProbe([] { return std::optional<bool>(true); });
    EXPECT_EQ(NetworkReachability::isReachable(), std::optional<bool>(true));
    // The probe is shared by the whole process, so it is taken away before the test ends.
    NetworkReachability::setProbe({});
    // The machine's own answer: whatever it is, its tables can be read here.
    EXPECT_TRUE(NetworkReachability::isReachable().has_value());
}

}  // namespace
