#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Thread;
}
class QBThreadClient;

/// One feeder thread and its doorbell: the thread waits for the doorbell (at most 2 s, so a
/// missed ring costs at most that), then runs rounds over its clients, in the order they
/// were added, until every client wants to sleep. Each deck player has a manager of its own;
/// the sampler players share sharedReadThreadManager. Owned (shared) by its players; made
/// and configured on the main thread; the render thread only rings without waiting.
class QBAudioThreadManager final : public platform::Object {
    QB_OBJECT(QBAudioThreadManager)
public:
    /// The longest the thread waits for the doorbell before it steps anyway.
    static constexpr std::chrono::seconds kDoorbellWait{2};
    /// With the time-out on, the thread ends after this long without a ring.
    static constexpr std::chrono::seconds kIdleTimeOut{8};

    QBAudioThreadManager();
    /// Stops the thread and waits for it. Not on the feeder thread itself.
    ~QBAudioThreadManager() override;

    /// The manager all sampler players share, made on first use. Any thread.
    static platform::Ref<QBAudioThreadManager> sharedReadThreadManager();

    /// Appends `client`; waits for a round in progress. The client must be removed before it
    /// dies. Not on the feeder thread.
    void addClient(QBThreadClient& client);
    /// Removes `client`; when this returns the thread no longer calls it. Not on the feeder
    /// thread.
    void removeClient(QBThreadClient& client);
    std::size_t clientCount() const;

    /// Starts the feeder thread unless it runs. Main thread.
    void runThread();
    /// Whether the feeder thread exists. Any thread.
    bool isRunning() const noexcept { return m_isRunning.load(std::memory_order_acquire); }
    bool enableThreadTimeOut() const noexcept { return m_enableThreadTimeOut.load(std::memory_order_relaxed); }
    /// With the time-out on, the thread ends after kIdleTimeOut without a ring. Main thread.
    void setEnableThreadTimeOut(bool enable) noexcept { m_enableThreadTimeOut.store(enable, std::memory_order_relaxed); }

    /// Rings the doorbell (work to do). With `block` the doorbell's lock is waited for (main
    /// thread); without, it is tryWakeupReadThread().
    bool wakeupReadThreadAndBlock(bool block) noexcept;
    /// Rings the doorbell if its lock is free; false means it was busy and nothing rang. The
    /// render thread's form: no wait, no allocation.
    QB_REALTIME bool tryWakeupReadThread() noexcept;

    /// Rounds the thread has completed since it was made (a round calls every client once).
    /// Any thread; for waiting on the feeder.
    std::uint64_t numberOfRounds() const noexcept { return m_rounds.load(std::memory_order_acquire); }

private:
    void feederThread();
    bool waitForDoorbell();
    bool runRound();
    void tellClients(void (QBThreadClient::*message)());

    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_enableThreadTimeOut{false};
    // The doorbell: m_workToDo true is "work to do", false "idle".
    std::mutex m_doorbellLock;
    std::condition_variable m_doorbell;
    bool m_workToDo = true;
    // Held by the feeder for a whole round, so removing a client waits until it is not called.
    mutable std::mutex m_clientsLock;
    std::vector<QBThreadClient*> m_clients;
    double m_currentTimeOutDuration = 0.0;
    bool m_threadCalledClientsForFirstTime = false;
    std::atomic<std::uint64_t> m_rounds{0};
    std::unique_ptr<platform::Thread> m_thread;
};
