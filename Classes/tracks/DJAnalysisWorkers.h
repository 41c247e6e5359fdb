#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace platform {
class Thread;
}

/// A few threads of one analysis processor, at idle priority like the processor's own thread,
/// that run its jobs side by side while it goes on with the track. Owned and driven by that
/// processor's analysis thread: it queues jobs and waits until all have run. Without threads
/// (one core) a job runs at once on the caller's thread. Destruction drops the jobs not
/// started, waits for those running and joins the threads, on the owner's thread.
class DJAnalysisWorkers {
public:
    /// `threadCount` threads named for `ownerClass`.
    DJAnalysisWorkers(std::string_view ownerClass, std::size_t threadCount);
    ~DJAnalysisWorkers();
    DJAnalysisWorkers(const DJAnalysisWorkers&) = delete;
    DJAnalysisWorkers& operator=(const DJAnalysisWorkers&) = delete;

    /// Queues `job`, or runs it now without threads. Owner's thread; never waits for a job.
    void run(std::function<void()> job);
    /// Returns once every job queued so far has run, running queued ones itself. Owner's
    /// thread; waits.
    void waitForAll();
    /// Drops the jobs not started and waits for those running. Owner's thread; waits.
    void cancelAll();

    std::size_t threadCount() const noexcept { return m_threads.size(); }
    /// The threads worth having for one processor on a machine with `coreCount` cores: the
    /// other cores, at most three (the processor's own thread feeds them, and the other
    /// processors and the decoding need cores too).
    static std::size_t threadCountFor(unsigned coreCount) noexcept;

private:
    void work();
    /// Runs the first queued job, unlocked meanwhile.
    void runNext(std::unique_lock<std::mutex>& guard);

    std::mutex m_lock;
    std::condition_variable m_queued;    // a job arrived, or the threads are to stop
    std::condition_variable m_finished;  // a job ended
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::unique_ptr<platform::Thread>> m_threads;
};
