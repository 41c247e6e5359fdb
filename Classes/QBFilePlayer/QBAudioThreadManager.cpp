/*
 * Runs the feeder thread that keeps file players supplied with audio, one loop serving the whole
 * client list. Ringing sets a flag under the doorbell's lock and notifies; the feeder wakes,
 * clears the flag and runs rounds until no client is awake or a stop is requested. Two locks split
 * the work: one guards the flag and is held briefly, the other guards the client list and is held
 * for a whole round. A ring therefore never waits for a client's work, while adding or removing a
 * client does.
 */
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"

#include "Classes/QBFilePlayer/QBThreadClient.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/RealTime/DenormalFlush.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>

namespace {
// The lowest real-time level: above every normal thread, below the audio device's thread.
constexpr double kFeederRelativePriority = 0.0;
}  // namespace

const platform::ClassInfo& QBAudioThreadManager::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBAudioThreadManager>("QBAudioThreadManager", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBAudioThreadManager);

QBAudioThreadManager::QBAudioThreadManager()
{
    m_clients.reserve(2);
}

QBAudioThreadManager::~QBAudioThreadManager()
{
    m_stopRequested.store(true, std::memory_order_release);
    {
        const std::lock_guard lock(m_doorbellLock);
        // Set under the lock, so the feeder cannot test the flag, miss the notify and then sleep
        // out its full wait while the destructor joins.
        m_workToDo = true;
    }
    m_doorbell.notify_all();
    m_thread.reset();   // joins
}

platform::Ref<QBAudioThreadManager> QBAudioThreadManager::sharedReadThreadManager()
{
    static const platform::Ref<QBAudioThreadManager> shared = platform::make<QBAudioThreadManager>();
    return shared;
}

void QBAudioThreadManager::addClient(QBThreadClient& client)
{
    const std::lock_guard lock(m_clientsLock);
    m_clients.push_back(&client);
}

void QBAudioThreadManager::removeClient(QBThreadClient& client)
{
    const std::lock_guard lock(m_clientsLock);
    // Erases every matching entry, so a client added twice is gone after one call; an unknown
    // client changes nothing.
    std::erase(m_clients, &client);
}

std::size_t QBAudioThreadManager::clientCount() const
{
    const std::lock_guard lock(m_clientsLock);
    return m_clients.size();
}

void QBAudioThreadManager::runThread()
{
    if (isRunning()) return;
    m_thread.reset();   // a thread that ended after its idle time-out is joined first
    m_stopRequested.store(false, std::memory_order_release);
    // Set before the thread is made: set afterwards, it could overwrite the false that a quickly
    // ending thread stores, and no later call would start a new one.
    m_isRunning.store(true, std::memory_order_release);
    m_thread = std::make_unique<platform::Thread>("QBAudioThreadManager", [this] { feederThread(); });
}

bool QBAudioThreadManager::wakeupReadThreadAndBlock(bool block) noexcept
{
    if (!block) return tryWakeupReadThread();
    const platform::rt::AllowedSystemCallScope doorbell;
    {
        const std::lock_guard lock(m_doorbellLock);
        m_workToDo = true;
    }
    m_doorbell.notify_one();
    return true;
}

QB_REALTIME bool QBAudioThreadManager::tryWakeupReadThread() noexcept
{
    // The doorbell is the render thread's one system call (the feeder may sleep on it).
    const platform::rt::AllowedSystemCallScope doorbell;
    std::unique_lock lock(m_doorbellLock, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    m_workToDo = true;
    // Unlocked before the notify, so the woken feeder does not run straight into a lock its ringer
    // still holds.
    lock.unlock();
    m_doorbell.notify_one();
    return true;
}

bool QBAudioThreadManager::waitForDoorbell()
{
    std::unique_lock lock(m_doorbellLock);
    const bool rung = m_doorbell.wait_for(lock, kDoorbellWait, [this] { return m_workToDo; });
    // Rings that arrive before this point merge into one wake-up. The flag starts out true, so the
    // first wait returns at once.
    if (rung) m_workToDo = false;
    return rung;
}

void QBAudioThreadManager::tellClients(void (QBThreadClient::*message)())
{
    // The lock is not recursive: a client that adds or removes clients from inside its callback
    // would deadlock.
    const std::lock_guard lock(m_clientsLock);
    for (QBThreadClient* client : m_clients) (client->*message)();
}

bool QBAudioThreadManager::runRound()
{
    const std::lock_guard lock(m_clientsLock);
    bool anyAwake = false;
    for (QBThreadClient* client : m_clients) {
        if (!m_threadCalledClientsForFirstTime) client->threadWillStart();
        client->handlePrepareNextAudioBuffer();
        // One awake client earns everyone another round; an empty list gives false, and the feeder
        // goes back to waiting.
        if (!client->wantsToSleep()) anyAwake = true;
    }
    m_threadCalledClientsForFirstTime = true;
    m_rounds.fetch_add(1, std::memory_order_acq_rel);
    return anyAwake;
}

void QBAudioThreadManager::feederThread()
{
    platform::Thread::requestRealtimePriority(kFeederRelativePriority);   // logs one line when refused
    const platform::rt::DenormalFlushScope flushDenormals;                 // its converters filter
    m_currentTimeOutDuration = 0.0;
    m_threadCalledClientsForFirstTime = false;
    while (!m_stopRequested.load(std::memory_order_acquire)) {
        tellClients(&QBThreadClient::threadWillGoToSleep);
        if (waitForDoorbell()) {
            m_currentTimeOutDuration = 0.0;
        } else if (enableThreadTimeOut()) {
            // Silent waits add 2 s each, 2, 4, 6, 8, so the fourth in a row ends the thread; the
            // first three still fall through to a round.
            m_currentTimeOutDuration += double(kDoorbellWait.count());
            if (m_currentTimeOutDuration >= double(kIdleTimeOut.count())) break;
        }
        while (!m_stopRequested.load(std::memory_order_acquire) && runRound()) {
        }
    }
    m_isRunning.store(false, std::memory_order_release);
    tellClients(&QBThreadClient::threadWillExit);
}
