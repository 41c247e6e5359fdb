// Costs of the application loop services: a block handed to the main loop and run, a timer
// added and fired, and a block sent through a serial queue and back.
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/Timer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace platform;

void postAndRunOneTurn(benchmark::State& state)
{
    RunLoop loop;
    const auto blocks = static_cast<int>(state.range(0));
    int ran = 0;
    for (auto _ : state) {
        for (int index = 0; index < blocks; ++index) loop.post([&] { ++ran; });
        loop.runOnce(RunLoopMode::defaultMode, loop.now());
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(postAndRunOneTurn)->Arg(1)->Arg(64);

// With `range` other timers waiting on the loop, as a busy interface has.
void addAndFireOneShotTimer(benchmark::State& state)
{
    auto clock = std::make_shared<ManualClock>();
    RunLoop loop(clock);
    RunLoopDriver driver(loop, clock);
    std::vector<std::shared_ptr<Timer>> waiting;
    for (int index = 0; index < state.range(0); ++index) {
        waiting.push_back(Timer::make(std::chrono::hours(1), Repeats::no, [](Timer&) {}));
        loop.addTimer(waiting.back());
    }
    int fired = 0;
    for (auto _ : state) {
        loop.addTimer(Timer::make(std::chrono::milliseconds(1), Repeats::no, [&](Timer&) { ++fired; }));
        driver.runFor(std::chrono::milliseconds(1));
    }
    benchmark::DoNotOptimize(fired);
    for (auto& timer : waiting) timer->invalidate();
}
BENCHMARK(addAndFireOneShotTimer)->Arg(0)->Arg(100);

void serialQueueRoundTrip(benchmark::State& state)
{
    const DispatchQueue queue = DispatchQueue::makeSerial("bench.serial");
    int ran = 0;
    for (auto _ : state) queue.sync([&] { ++ran; });
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(serialQueueRoundTrip);

}  // namespace
