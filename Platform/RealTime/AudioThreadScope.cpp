/*
 * Keeps two flags for each thread, one marking audio threads and one marking allowed system calls,
 * and one process-wide switch for the checks. The thread flags need no lock, since each thread
 * reads and writes its own copy.
 */
#include "Platform/RealTime/AudioThreadScope.h"

#include <atomic>

namespace platform::rt {

namespace {
thread_local bool t_isAudioThread = false;
thread_local volatile bool t_inAllowedSystemCall = false;   // read by signal handlers
std::atomic<bool> g_audioThreadChecks{false};
}  // namespace

void setAudioThread(bool isAudioThread) noexcept { t_isAudioThread = isAudioThread; }

QB_REALTIME bool isAudioThread() noexcept { return t_isAudioThread; }

void setAudioThreadChecksEnabled(bool enabled) noexcept
{
    // Relaxed order is enough, because the switch publishes no other data.
    g_audioThreadChecks.store(enabled, std::memory_order_relaxed);
}

QB_REALTIME bool audioThreadChecksEnabled() noexcept { return g_audioThreadChecks.load(std::memory_order_relaxed); }

bool isInAllowedSystemCall() noexcept { return t_inAllowedSystemCall; }

AllowedSystemCallScope::AllowedSystemCallScope() noexcept : _previous(t_inAllowedSystemCall)
{
    t_inAllowedSystemCall = true;
}

// Restoring the earlier value, not false, keeps an outer scope in force when a nested one ends.
AllowedSystemCallScope::~AllowedSystemCallScope() { t_inAllowedSystemCall = _previous; }

}  // namespace platform::rt
