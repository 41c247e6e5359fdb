/*
 * Runs HID connections against a fake backend, and against a handle whose reads can be held, to
 * check the order of reports and how a connection ends. Input comes in through the backend's
 * sendReport and reaches the fixture's callbacks on the main loop, so tests must run that loop
 * with MainLoopWaiter before they look at the results. Output goes through write into a queue that
 * a worker empties, and waitForWrites tells when it is done. A last test tries the real hidapi
 * backend without needing a device.
 */
#include "Platform/MIDI/HidConnection.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/MIDI/FakeHidBackend.h"
#include "Platform/MIDI/HidapiBackend.h"
#include "Platform/RealTime/WorkerRest.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::HidConnection;
using qbtest::MainLoopWaiter;

/// A device whose reads wait until the test opens the gate, so the test knows the worker
/// stands in a read while it queues output reports.
class GatedHandle final : public platform::HidDeviceHandle {
public:
    // Rests for one timeout at a time and looks at the gate after each, so it rests at least once
    // even when the gate is open. It returns 0, meaning no input report arrived.
    int read(std::span<std::uint8_t>, int timeoutMilliseconds) noexcept override
    {
        reading.store(true);
        do platform::rt::restFor(std::chrono::milliseconds(timeoutMilliseconds));
        while (!open.load());
        return 0;
    }
    int write(std::span<const std::uint8_t> report) noexcept override
    {
        // The worker calls this while the test thread later reads the list, so both take the
        // mutex.
        const std::lock_guard lock(mutex);
        written.emplace_back(report.begin(), report.end());
        return static_cast<int>(report.size());
    }

    // Set by the worker and polled by the test; open goes the other way. Both are atomic because
    // the two threads share them without the mutex.
    std::atomic<bool> reading{false};
    std::atomic<bool> open{false};
    std::mutex mutex;
    std::vector<Bytes> written;
};

class HidConnectionTest : public ::testing::Test {
protected:
    // The path is the key by which the tests open, feed and unplug this device.
    HidConnectionTest() { hid.plug({.path = "/dev/hidraw-test", .vendorID = 0x1234, .productID = 0x0001}); }

    std::unique_ptr<HidConnection> connect()
    {
        std::string error;
        auto handle = hid.open("/dev/hidraw-test", error);
        EXPECT_TRUE(handle) << error;
        // The callbacks capture the fixture, so a connection must end before it does. The tests
        // hold theirs as locals, which are gone before the fixture is destroyed.
        return std::make_unique<HidConnection>(
            std::move(handle), hid.enumerate().front(),
            [this](const platform::HidReport& report) {
                // The fixture's vector has no lock, so delivery on the main thread is part of what
                // makes the tests sound.
                EXPECT_TRUE(platform::isMainThread());
                reports.emplace_back(report.view().begin(), report.view().end());
            },
            [this] { ++goneCount; });
    }

    platform::FakeHidBackend hid;
    std::vector<Bytes> reports;
    int goneCount = 0;
};

TEST_F(HidConnectionTest, InputReportsReachTheMainLoopInOrderAndOutputReportsGoOut)
{
    auto connection = connect();
    constexpr int kReports = 40;
    for (int i = 0; i < kReports; ++i) {
        const Bytes report = {1, static_cast<std::uint8_t>(i), 0xAA};
        // The send is repeated until the fake accepts it, with the main loop running in between,
        // so a refusal delays the count without leaving a gap in the numbers.
        ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return hid.sendReport("/dev/hidraw-test", report); }));
    }
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return reports.size() == kReports; }));
    for (int i = 0; i < kReports; ++i) EXPECT_EQ(reports[static_cast<std::size_t>(i)], (Bytes{1, static_cast<std::uint8_t>(i), 0xAA}));

    EXPECT_TRUE(connection->write(Bytes{2, 7}, 0));
    EXPECT_TRUE(connection->waitForWrites(std::chrono::seconds(30)));
    EXPECT_EQ(hid.takeWritten("/dev/hidraw-test"), std::vector<Bytes>{(Bytes{2, 7})});
    // One byte more than a report can hold is refused, and so is an empty report; neither counts
    // as the device going away.
    EXPECT_FALSE(connection->write(Bytes(platform::HidReport::kCapacity + 1, 0), 0)) << "longer than a report buffer";
    EXPECT_FALSE(connection->write(Bytes{}, 0));
    EXPECT_EQ(goneCount, 0);
}

TEST_F(HidConnectionTest, UrgentReportsGoFirstAndAPurgeDropsWhatWasNotSent)
{
    auto gated = std::make_unique<GatedHandle>();
    // The connection takes over the handle, so this reference is valid only until the connection
    // is destroyed.
    GatedHandle& handle = *gated;
    HidConnection connection(std::move(gated), {}, {}, {});
    // Opened before the connection ends in any case, so that its worker can stop.
    const struct OpenAtEnd {
        GatedHandle& handle;
        // This object is declared after the connection, so it is destroyed first, also when a
        // failed assertion leaves the test early. Without it the worker would stay in read while
        // the connection ends.
        ~OpenAtEnd() { handle.open.store(true); }
    } openAtEnd{handle};
    // From here the worker is held in read, so nothing queued below can go out before the gate
    // opens.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return handle.reading.load(); }));
    ASSERT_TRUE(connection.write(Bytes{2, 1}, 0));
    ASSERT_TRUE(connection.write(Bytes{2, 2}, 0));
    // Drops {2, 1} and {2, 2}. Reports queued afterwards are not affected, so {2, 3} and {3, 9}
    // remain.
    connection.purgeWrites();
    ASSERT_TRUE(connection.write(Bytes{2, 3}, 0));
    ASSERT_TRUE(connection.write(Bytes{3, 9}, 1));
    handle.open.store(true);
    ASSERT_TRUE(connection.waitForWrites(std::chrono::seconds(30)));
    const std::lock_guard lock(handle.mutex);
    // {3, 9} was queued last but with 1 as its second argument, so it passes {2, 3}, which was
    // queued with 0.
    EXPECT_EQ(handle.written, (std::vector<Bytes>{{3, 9}, {2, 3}}));
}

TEST_F(HidConnectionTest, AnUnpluggedDeviceIsReportedOnceAndTakesNoMoreReports)
{
    auto connection = connect();
    ASSERT_TRUE(connection->isOpen());
    hid.unplug("/dev/hidraw-test");
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return goneCount > 0; }));
    EXPECT_FALSE(connection->isOpen());
    EXPECT_FALSE(connection->write(Bytes{2, 1}, 0));
    // The condition never holds, so this just runs the main loop for 50 ms and gives a second
    // notice the chance to arrive.
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(goneCount, 1);
    connection.reset();
    EXPECT_FALSE(hid.isOpen("/dev/hidraw-test"));
}

TEST_F(HidConnectionTest, AConnectionDestroyedWhileReportsArriveHandsNoneOverAfterwards)
{
    auto connection = connect();
    // Whether each report is accepted does not matter here; the test needs some under way when the
    // connection ends.
    for (int i = 0; i < 10; ++i) hid.sendReport("/dev/hidraw-test", Bytes{1, static_cast<std::uint8_t>(i)});
    connection.reset();
    // Any number up to 10 may have been handed over by now. What counts is that the number stays
    // the same while the main loop runs on.
    const std::size_t handed = reports.size();
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(reports.size(), handed);
    EXPECT_FALSE(hid.isOpen("/dev/hidraw-test"));
    EXPECT_EQ(goneCount, 0);
}

}  // namespace

namespace {

TEST(HidapiBackendTest, ListsTheSystemsInterfacesAndRefusesAPathThatIsNone)
{
    platform::HidapiBackend backend;
    for (const auto& info : backend.enumerate()) EXPECT_FALSE(info.path.empty()) << info.product;
    std::string error;
    // A path that names no device must give both an empty handle and a text that says why.
    EXPECT_FALSE(backend.open("/dev/hidraw-quib-none", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
