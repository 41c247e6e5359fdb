/*
 * Runs queued jobs on a few background threads, with the owner helping out while it waits. One
 * mutex guards the queue, the running count and the stop flag; runNext, shared by the threads and
 * waitForAll, releases it while a job runs. A job is thus either queued or counted as running, and
 * work is over when both are zero.
 */
#include "Classes/tracks/DJAnalysisWorkers.h"

#include "Platform/Foundation/Thread.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxThreads = 3;

}  // namespace

DJAnalysisWorkers::DJAnalysisWorkers(std::string_view ownerClass, std::size_t threadCount)
{
    for (std::size_t i = 0; i < threadCount; ++i)
        m_threads.push_back(std::make_unique<platform::Thread>(ownerClass, [this] {
            platform::Thread::setCurrentBackgroundPriority();
            work();
        }));
}

DJAnalysisWorkers::~DJAnalysisWorkers()
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.clear();
        m_stopping = true;
    }
    m_queued.notify_all();
    m_threads.clear();  // joins them once their running jobs have ended
}

std::size_t DJAnalysisWorkers::threadCountFor(unsigned coreCount) noexcept
{
    // One core gives 0 threads, three give 2, and four or more give 3; the test also keeps a count
    // of 0 from wrapping round.
    return std::min<std::size_t>(kMaxThreads, coreCount > 1 ? coreCount - 1 : 0);
}

void DJAnalysisWorkers::run(std::function<void()> job)
{
    if (m_threads.empty()) {
        job();
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_queued.notify_one();
}

void DJAnalysisWorkers::waitForAll()
{
    // The owner takes queued jobs itself rather than wait for a thread to wake for them.
    std::unique_lock guard(m_lock);
    for (;;) {
        if (!m_jobs.empty())
            runNext(guard);
        else if (m_running == 0)
            return;
        else
            m_finished.wait(guard);
    }
}

void DJAnalysisWorkers::cancelAll()
{
    std::unique_lock guard(m_lock);
    m_jobs.clear();
    m_finished.wait(guard, [this] { return m_running == 0; });
}

void DJAnalysisWorkers::work()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_queued.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        runNext(guard);
    }
}

void DJAnalysisWorkers::runNext(std::unique_lock<std::mutex>& guard)
{
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // Raised under the same lock as the removal, so a waiter can't find the queue empty and
    // nothing running while this job is about to start.
    ++m_running;
    guard.unlock();
    job();
    job = nullptr;  // what it holds goes before the owner hears it ended
    guard.lock();
    --m_running;
    m_finished.notify_all();
}
