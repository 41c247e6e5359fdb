/*
 * Runs one open HID device on a worker thread and joins it to the main thread by queues: two carry
 * output reports to the worker, one carries input reports and the notice of loss back. The worker
 * alternates between sending what is queued and a short read. A purge bumps a generation number
 * instead of touching the queues, and a finished count lets the main thread wait for its writes.
 */
#include "Platform/MIDI/HidConnection.h"

#include "Platform/Foundation/Thread.h"
#include "Platform/MIDI/MidiHostTime.h"
#include "Platform/RealTime/DenormalFlush.h"
#include "Platform/RealTime/WorkerRest.h"

#include <chrono>
#include <thread>

namespace platform {

HidConnection::HidConnection(std::unique_ptr<HidDeviceHandle> handle, HidDeviceInfo info, ReportHandler onReport, GoneHandler onGone)
    : m_handle(std::move(handle)), m_info(std::move(info)), m_onReport(std::make_shared<const ReportHandler>(std::move(onReport))),
      m_onGone(std::make_shared<const GoneHandler>(std::move(onGone)))
{
    // The queue must exist before the worker starts, since `run` posts to it.
    m_reports = std::make_unique<rt::MainLoopEventQueue<Arrival, kQueueCapacity>>([this](const Arrival& arrival) { arrived(arrival); });
    m_worker = std::make_unique<Thread>("HidConnection", [this] { run(); });
}

HidConnection::~HidConnection()
{
    // The worker uses both the queue and the handle, so it is stopped first and they go after it.
    m_stop.store(true, std::memory_order_release);
    m_worker.reset();
    m_reports.reset();
    m_handle.reset();
}

bool HidConnection::isOpen() const noexcept
{
    return !m_gone.load(std::memory_order_acquire);
}

bool HidConnection::write(std::span<const std::uint8_t> report, int priority)
{
    if (!isOpen() || report.empty()) return false;
    QueuedWrite queued;
    // `sendOne` compares this with the number current then: a purge that moves it from 5 to 6
    // voids the reports stamped 5.
    queued.generation = m_purgeGeneration.load(std::memory_order_relaxed);
    if (!queued.report.assign(report)) return false;
    auto& queue = priority > 0 ? m_urgentWrites : m_writes;
    if (!queue.tryPush(queued)) return false;
    // Counted only once the queue took it, or `waitForWrites` would wait for a report that never
    // finishes.
    ++m_queuedCount;
    return true;
}

void HidConnection::purgeWrites()
{
    m_purgeGeneration.fetch_add(1, std::memory_order_release);
}

bool HidConnection::waitForWrites(Duration timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (m_finishedCount.load(std::memory_order_acquire) < m_queuedCount) {
        if (!isOpen() || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HidConnection::run() noexcept
{
    rt::DenormalFlushScope flush;
    Arrival arrival;
    while (!m_stop.load(std::memory_order_acquire)) {
        sendQueued();
        if (m_gone.load(std::memory_order_relaxed)) break;
        const int length = m_handle->read(arrival.report.bytes, kReadTimeoutMilliseconds);
        if (length < 0) {
            m_gone.store(true, std::memory_order_release);
            break;
        }
        if (length == 0) continue;
        arrival.report.length = static_cast<std::uint16_t>(length);
        arrival.report.timeStamp = QBMidiHostTimeNow();
        m_reports->post(arrival);
    }
    if (!m_gone.load(std::memory_order_acquire)) return;
    // The main thread must hear of it: a full queue is tried again until it takes the notice.
    Arrival gone;
    gone.deviceGone = true;
    // A stop must end the retries: during destruction the main thread no longer empties the queue.
    while (!m_reports->post(gone))
        if (rt::restFor(std::chrono::milliseconds(1), [this] { return m_stop.load(std::memory_order_acquire); })) return;
}

void HidConnection::sendQueued() noexcept
{
    // The urgent queue is looked at again after each report, so a normal one goes out only when no
    // urgent one is found.
    while (!m_gone.load(std::memory_order_relaxed) && (sendOne(m_urgentWrites) || sendOne(m_writes))) {
    }
}

bool HidConnection::sendOne(rt::SpscQueue<QueuedWrite, kQueueCapacity>& queue) noexcept
{
    QueuedWrite queued;
    if (!queue.tryPop(queued)) return false;
    if (queued.generation == m_purgeGeneration.load(std::memory_order_acquire) && m_handle->write(queued.report.view()) < 0)
        m_gone.store(true, std::memory_order_release);
    // A purged report counts as finished too, else `waitForWrites` would run into its timeout.
    m_finishedCount.fetch_add(1, std::memory_order_release);
    return true;
}

void HidConnection::arrived(const Arrival& arrival)
{
    if (!arrival.deviceGone) {
        const auto handler = m_onReport;
        if (*handler) (*handler)(arrival.report);
        return;
    }
    if (m_goneReported) return;
    // Set before the call, because the handler may destroy this object.
    m_goneReported = true;
    const auto handler = m_onGone;
    if (*handler) (*handler)();
}

}  // namespace platform
