/*
 * Notes system calls made by one thread, using Linux's syscall user dispatch. While armed, the
 * thread's next call raises SIGSYS instead of running; the handler records it, performs it on the
 * thread's behalf and returns its result. The trap also disarms, so one armed stretch records one
 * call at most and arm() must be called again for the next. Attach, arm and detach belong on the
 * watched thread, because the selector and the watcher pointer are thread-local.
 */
#include "Support/SystemCallWatcher.h"

#include "Platform/RealTime/AudioThreadScope.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#ifndef PR_SET_SYSCALL_USER_DISPATCH
// Kernel interface values, for system headers that do not define them.
#define PR_SET_SYSCALL_USER_DISPATCH 59
#define PR_SYS_DISPATCH_OFF 0
#define PR_SYS_DISPATCH_ON 1
#endif
#ifndef SYSCALL_DISPATCH_FILTER_ALLOW
#define SYSCALL_DISPATCH_FILTER_ALLOW 0
#define SYSCALL_DISPATCH_FILTER_BLOCK 1
#endif

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QB_TEST_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QB_TEST_THREAD_SANITIZER 1
#endif

namespace qbtest {

namespace {

// Read by the kernel on every system call of the thread while dispatch is on.
thread_local volatile char t_selector = SYSCALL_DISPATCH_FILTER_ALLOW;
// SIGSYS is handled on the thread that made the call, so the handler finds the right watcher here
// without a lock.
thread_local SystemCallWatcher* t_watcher = nullptr;

bool installHandler(void (*handler)(int, siginfo_t*, void*)) noexcept
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGSYS, &action, nullptr) == 0;
}

}  // namespace

bool SystemCallWatcher::available() noexcept
{
#if defined(__x86_64__) && defined(__linux__) && !defined(QB_TEST_THREAD_SANITIZER)
    // Limited to x86-64 because onTrap reads and writes that architecture's registers by name.
    return true;
#else
    return false;
#endif
}

SystemCallWatcher::~SystemCallWatcher()
{
    if (_attached) detach();
}

void SystemCallWatcher::onTrap(int, void* rawInfo, void* rawContext) noexcept
{
#if defined(__x86_64__)
    // Open the way first: the call below and this handler's return are system calls too.
    t_selector = SYSCALL_DISPATCH_FILTER_ALLOW;
    auto* info = static_cast<siginfo_t*>(rawInfo);
    auto* context = static_cast<ucontext_t*>(rawContext);
    if (SystemCallWatcher* watcher = t_watcher) {
        if (platform::rt::isInAllowedSystemCall()) {
            watcher->_allowedCalls.fetch_add(1, std::memory_order_acq_rel);
        } else {
            int expected = -1;
            // Succeeds only while the stored number is still -1, so later calls leave the first
            // one in place.
            watcher->_firstCall.compare_exchange_strong(expected, info->si_syscall, std::memory_order_acq_rel);
            watcher->_stretchesWithCalls.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    greg_t* registers = context->uc_mcontext.gregs;
    // The syscall() wrapper sets errno on failure, which the interrupted code may not expect to
    // change, so the old value is put back afterwards.
    const int savedErrno = errno;
    long result = syscall(info->si_syscall, registers[REG_RDI], registers[REG_RSI], registers[REG_RDX],
                          registers[REG_R10], registers[REG_R8], registers[REG_R9]);
    if (result == -1) result = -errno;   // the raw form the trapped code expects
    // Returning from the handler reloads the registers from this context, so the trapped code
    // finds the result in RAX as if the kernel had answered directly.
    registers[REG_RAX] = result;
    errno = savedErrno;
#else
    (void)rawInfo;
    (void)rawContext;
#endif
}

bool SystemCallWatcher::attach() noexcept
{
    if (!available() || _attached) return false;
    // Installed once per process, at the first attach that gets this far, and left in place by
    // detach. A failure is remembered too, so later attaches also return false.
    static const bool handlerInstalled = installHandler(
        [](int signal, siginfo_t* info, void* context) { onTrap(signal, info, context); });
    if (!handlerInstalled) return false;
    t_selector = SYSCALL_DISPATCH_FILTER_ALLOW;
    // Offset and length of 0 exempt no address range, which leaves the selector alone to decide.
    if (prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON, 0, 0, &t_selector) != 0) return false;
    t_watcher = this;
    _attached = true;
    return true;
}

void SystemCallWatcher::detach() noexcept
{
    if (!_attached) return;
    // Opened before the prctl below, which is itself a system call and would otherwise be trapped.
    t_selector = SYSCALL_DISPATCH_FILTER_ALLOW;
    prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_OFF, 0, 0, 0);
    t_watcher = nullptr;
    _attached = false;
}

void SystemCallWatcher::arm() noexcept
{
    // A plain memory write is enough, as the kernel reads the selector at each call; arming
    // therefore makes no system call itself.
    if (_attached) t_selector = SYSCALL_DISPATCH_FILTER_BLOCK;
}

void SystemCallWatcher::disarm() noexcept { t_selector = SYSCALL_DISPATCH_FILTER_ALLOW; }

}  // namespace qbtest
