#include "Platform/UI/MemoryPressureMonitor.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using platform::MemoryPressureMonitor;

// A stand-in for the pressure file: a socket pair, on which urgent data raises the POLLPRI that
// a firing trigger raises. The monitor is given one end.
class PressureSocket {
public:
    PressureSocket()
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, _ends), 0);
    }
    ~PressureSocket()
    {
        ::close(_ends[0]);
        ::close(_ends[1]);
    }
    /// The end for the monitor, which takes it over.
    int monitoredEnd() const { return ::dup(_ends[0]); }
    /// What the monitor wrote to its end.
    std::string written() const
    {
        char text[64] = {};
        const auto length = ::recv(_ends[1], text, sizeof text - 1, MSG_DONTWAIT);
        return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
    }
    void fire() const
    {
        const char urgent = '!';
        EXPECT_EQ(::send(_ends[1], &urgent, 1, MSG_OOB), 1);
    }

private:
    int _ends[2] = {-1, -1};
};

TEST(MemoryPressureMonitorTest, TheTriggerNamesTheStallWithinTheWindow)
{
    EXPECT_EQ(MemoryPressureMonitor::triggerFor({}), "some 150000 2000000");
    EXPECT_EQ(MemoryPressureMonitor::triggerFor({"", std::chrono::milliseconds(70), std::chrono::seconds(4)}),
              "some 70000 4000000");
}

// A firing trigger reaches the main thread once; ending the monitor while it waits out its
// window ends its thread.
TEST(MemoryPressureMonitorTest, AFiringTriggerWarnsOnTheMainThread)
{
    const PressureSocket pressure;
    int warnings = 0;
    {
        MemoryPressureMonitor monitor([&warnings] { ++warnings; }, pressure.monitoredEnd(),
                                      {"a socket", std::chrono::milliseconds(100), std::chrono::seconds(60)});
        ASSERT_TRUE(monitor.isWatching());
        EXPECT_EQ(pressure.written(), std::string("some 100000 60000000") + '\0');
        pressure.fire();
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&warnings] { return warnings > 0; }));
    }
    EXPECT_EQ(warnings, 1);
}

TEST(MemoryPressureMonitorTest, WithoutPressureInformationItSaysSoOnce)
{
    const qbtest::TemporaryFolder folder;
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const MemoryPressureMonitor monitor([] {}, {folder.pathOf("no-pressure-here")});
    EXPECT_FALSE(monitor.isWatching());
    EXPECT_EQ(log.count("Memory warnings are not available"), 1u);
}

// The kernel's own file takes the default trigger from any user where pressure information
// is built in.
TEST(MemoryPressureMonitorTest, TheKernelTakesTheDefaultTrigger)
{
    if (!std::filesystem::exists("/proc/pressure/memory")) GTEST_SKIP() << "this kernel keeps no pressure information";
    const MemoryPressureMonitor monitor([] {});
    EXPECT_TRUE(monitor.isWatching());
}

}  // namespace
