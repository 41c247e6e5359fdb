#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/MIDI/HidBackend.h"
#include "Platform/RealTime/MainLoopEventQueue.h"
#include "Platform/RealTime/SpscQueue.h"

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class Thread;

/// One open HID interface of a controller: a worker thread of its own reads the input
/// reports and hands each to the main loop through the real-time kit, and sends the output
/// reports the main thread queued, urgent ones first. When the device goes (unplugged, or a
/// read or write fails) the worker stops and the main thread is told once; the connection
/// then takes and sends nothing more. Made and destroyed on the main thread, where the
/// handlers run; the worker allocates nothing, waits only in the device's read and logs
/// nothing.
class PLATFORM_API HidConnection {
public:
    using ReportHandler = std::function<void(const HidReport& report)>;
    using GoneHandler = std::function<void()>;

    /// How long the worker waits in one read before it looks at the queued output reports.
    static constexpr int kReadTimeoutMilliseconds = 4;
    /// Reports that may wait on each side before further ones are dropped.
    static constexpr std::size_t kQueueCapacity = 64;

    /// Starts the worker over `handle`. `onReport` gets every input report on the main loop;
    /// `onGone` is called once when the device goes. Either may destroy the connection.
    HidConnection(std::unique_ptr<HidDeviceHandle> handle, HidDeviceInfo info, ReportHandler onReport, GoneHandler onGone);
    /// Stops the worker and closes the device; no handler is called after it.
    ~HidConnection();
    HidConnection(const HidConnection&) = delete;
    HidConnection& operator=(const HidConnection&) = delete;

    const HidDeviceInfo& info() const noexcept { return m_info; }
    /// Whether the device is still there.
    bool isOpen() const noexcept;

    /// Queues one output report (report ID first), with `priority` above 0 ahead of the
    /// others; false when the device went, the report is empty or longer than a report
    /// buffer, or the queue is full.
    bool write(std::span<const std::uint8_t> report, int priority);
    /// Drops the output reports not sent yet.
    void purgeWrites();
    /// Waits at most `timeout` until every output report queued so far was sent (or dropped);
    /// whether they all were. For a definition that must know its reports went out.
    bool waitForWrites(Duration timeout);

    /// Input reports the main thread fell behind on and that were dropped.
    std::uint64_t droppedReportCount() const noexcept { return m_reports ? m_reports->droppedCount() : 0; }

private:
    /// An output report as queued: the purge generation it belongs to travels with it.
    struct QueuedWrite {
        std::uint64_t generation = 0;
        HidReport report;
    };
    /// What the worker posts: a report, or that the device went.
    struct Arrival {
        bool deviceGone = false;
        HidReport report;
    };

    void run() noexcept;
    void sendQueued() noexcept;
    bool sendOne(rt::SpscQueue<QueuedWrite, kQueueCapacity>& queue) noexcept;
    void arrived(const Arrival& arrival);

    std::unique_ptr<HidDeviceHandle> m_handle;
    HidDeviceInfo m_info;
    // Shared, so that a handler that destroys the connection finishes on a handler still alive.
    std::shared_ptr<const ReportHandler> m_onReport;
    std::shared_ptr<const GoneHandler> m_onGone;
    rt::SpscQueue<QueuedWrite, kQueueCapacity> m_urgentWrites;
    rt::SpscQueue<QueuedWrite, kQueueCapacity> m_writes;
    std::atomic<std::uint64_t> m_purgeGeneration{0};
    std::uint64_t m_queuedCount = 0;
    std::atomic<std::uint64_t> m_finishedCount{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_gone{false};
    bool m_goneReported = false;
    std::unique_ptr<rt::MainLoopEventQueue<Arrival, kQueueCapacity>> m_reports;
    std::unique_ptr<Thread> m_worker;
};

}  // namespace platform
