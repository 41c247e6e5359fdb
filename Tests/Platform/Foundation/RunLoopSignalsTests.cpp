#include "Platform/Foundation/RunLoopSignals.h"

#include "Platform/Foundation/FileDescriptorSource.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using namespace platform;
using namespace std::chrono_literals;

namespace {

TEST(RunLoopSignalsTest, SignalStopsTheMainLoopInsteadOfTheProcess)
{
    const auto source = stopMainRunLoopOnSignals({SIGUSR2});
    ASSERT_NE(source, nullptr);

    ASSERT_EQ(raise(SIGUSR2), 0);  // blocked now, so it waits for the loop to read it
    EXPECT_EQ(RunLoop::main().runUntil(RunLoop::main().now() + 60s), RunLoopResult::stopped);

    source->cancel();
}

}  // namespace
