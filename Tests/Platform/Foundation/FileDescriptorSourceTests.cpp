/*
 * Tests run loop sources that call a handler when a file descriptor becomes readable, using a
 * fresh pipe for each test. Writing to one end makes the other readable, and the driver turns a
 * loop on a manual clock until it is idle. One test uses a loop of its own instead, because there
 * a real thread has to wake a real wait. Sources stay active until cancelled, so the handlers
 * either drain the pipe, cancel, or are run for a limited number of turns.
 */
#include "Platform/Foundation/FileDescriptorSource.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

/// A non-blocking pipe, closed with the fixture.
class FileDescriptorSourceTest : public ::testing::Test {
protected:
    // Non-blocking, so that reading an empty pipe fails at once instead of hanging the handler.
    void SetUp() override { ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    void TearDown() override
    {
        // A test that closes an end itself sets the entry to -1. Closing the old number again
        // could hit a descriptor that has since been given out anew.
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    // A failed assertion leaves this helper but not the test that called it. The size check also
    // catches a partial write.
    void writeText(const std::string& text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // Reads until the pipe is empty, where read gives -1, or at its end, where it gives 0. Text
    // longer than the 64-byte buffer takes several rounds.
    std::string readAll()
    {
        std::string text;
        char buffer[64];
        ssize_t count;
        while ((count = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
        return text;
    }

    int fds[2] = {-1, -1};
    // Members are built in the order declared: the loop needs the clock, and the driver needs
    // both, so these three must stay in this order.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
    RunLoopDriver driver{loop, clock};
};

TEST_F(FileDescriptorSourceTest, CallsBackWhenReadableAndNotBefore)
{
    std::string received;
    const auto source = loop.addReadSource(fds[0], [&] { received += readAll(); });
    EXPECT_EQ(source->fd(), fds[0]);

    driver.runUntilIdle();
    EXPECT_EQ(received, "");

    writeText("hello");
    driver.runUntilIdle();
    EXPECT_EQ(received, "hello");
    source->cancel();
}

TEST_F(FileDescriptorSourceTest, CancelledSourceIsNotCalledAgain)
{
    int calls = 0;
    const auto source = loop.addReadSource(fds[0], [&] { ++calls; });  // reads nothing: stays readable
    writeText("x");
    // A single turn, because the unread byte keeps the pipe readable and would bring the handler
    // back on the next one.
    loop.runOnce(RunLoopMode::defaultMode, clock->now());
    EXPECT_EQ(calls, 1);

    source->cancel();
    EXPECT_TRUE(source->isCancelled());
    driver.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(FileDescriptorSourceTest, HandlerMayCancelItsOwnSource)
{
    int calls = 0;
    // Declared before it is assigned so that the handler can capture it by reference. It is set by
    // the time the loop first runs.
    std::shared_ptr<FileDescriptorSource> source;
    source = loop.addReadSource(fds[0], [&] {
        ++calls;
        source->cancel();
    });
    writeText("x");
    driver.runUntilIdle();
    driver.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(FileDescriptorSourceTest, EndOfFileCountsAsReadable)
{
    bool sawEnd = false;
    std::shared_ptr<FileDescriptorSource> source;
    source = loop.addReadSource(fds[0], [&] {
        char byte;
        // Zero means that the write end is closed; a pipe that is merely empty would give -1. The
        // end stays readable, so the handler cancels to avoid being called again.
        if (read(fds[0], &byte, 1) == 0) {
            sawEnd = true;
            source->cancel();
        }
    });
    close(fds[1]);
    fds[1] = -1;
    driver.runUntilIdle();
    EXPECT_TRUE(sawEnd);
}

TEST_F(FileDescriptorSourceTest, SourceOnlyInDefaultModeWaitsOutTracking)
{
    std::string received;
    const auto source = loop.addReadSource(fds[0], [&] { received += readAll(); }, RunLoopMode::defaultMode);
    writeText("data");
    // The data waits in the pipe while the loop runs in the other mode, and the run in default
    // mode then delivers it.
    driver.runUntilIdle(RunLoopMode::tracking);
    EXPECT_EQ(received, "");
    driver.runUntilIdle(RunLoopMode::defaultMode);
    EXPECT_EQ(received, "data");
    source->cancel();
}

TEST_F(FileDescriptorSourceTest, DescriptorClosedBeforeCancelIsDroppedWithAWarning)
{
    LogCapture capture;
    int calls = 0;
    const auto source = loop.addReadSource(fds[0], [&] { ++calls; });
    // Closed while the source is still registered, which is the wrong order the loop has to notice
    // by itself.
    close(fds[0]);
    fds[0] = -1;
    driver.runUntilIdle();
    EXPECT_TRUE(source->isCancelled());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(capture.count("was closed before it was cancelled"), 1u);
}

TEST_F(FileDescriptorSourceTest, DataWrittenByAnotherThreadWakesAWaitingLoop)
{
    // Uses its own clock instead of the fixture's manual one, since the loop has to wait while the
    // other thread writes.
    RunLoop realLoop;
    std::string received;
    const auto source = realLoop.addReadSource(fds[0], [&] {
        received += readAll();
        realLoop.stop();
    });
    std::thread writer([&] { writeText("ping"); });
    // The handler stops the loop, so a stopped result means that the data arrived before the 60 s
    // limit.
    EXPECT_EQ(realLoop.runUntil(realLoop.now() + 60s), RunLoopResult::stopped);
    writer.join();
    EXPECT_EQ(received, "ping");
    source->cancel();
}

}  // namespace
