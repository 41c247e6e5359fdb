/*
 * Runs named threads and adjusts the scheduling of the calling thread. A new thread names itself
 * before its body runs: the full name goes into a registry keyed by kernel thread id, a short form
 * goes to the kernel, and a thread-local guard removes the entry when the thread ends.
 * currentName() asks the registry first and the kernel second. One mutex guards the map.
 */
#include "Platform/Foundation/Thread.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {
namespace {

constexpr std::string_view kPrefix = "com.corvandine.";
constexpr std::size_t kKernelNameLength = 15;  // the kernel's limit without the terminator

/// Full names by kernel thread id; an entry leaves with its thread.
struct NameRegistry {
    std::mutex lock;
    std::unordered_map<pid_t, std::string> names;

    static NameRegistry& shared()
    {
        static NameRegistry* registry = new NameRegistry;  // outlives threads ending at exit
        return *registry;
    }
};

pid_t currentThreadId() noexcept
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

/// Removes the calling thread's entry when the thread ends.
struct RegistryEntryGuard {
    // Stays false on threads that never registered a name, so they end without taking the lock.
    bool registered = false;
    ~RegistryEntryGuard()
    {
        if (!registered) return;
        NameRegistry& registry = NameRegistry::shared();
        const std::lock_guard guard(registry.lock);
        // The kernel may give the id to a later thread, which would otherwise inherit this name.
        registry.names.erase(currentThreadId());
    }
};
thread_local RegistryEntryGuard registryEntry;

}  // namespace

Thread::Thread(std::string_view className, std::function<void()> body)
    : _name(nameForClass(className)),
      _thread([name = _name, body = std::move(body)] {
          setCurrentName(name);
          body();
      })
{
}

Thread::~Thread()
{
    if (_thread.joinable()) _thread.join();
}

std::string Thread::nameForClass(std::string_view className)
{
    std::string name(kPrefix);
    name += className;
    return name;
}

std::string Thread::kernelNameFor(std::string_view fullName)
{
    // Every name of ours shares the prefix, so the part after it tells threads apart.
    if (fullName.starts_with(kPrefix) && fullName.size() > kPrefix.size())
        fullName.remove_prefix(kPrefix.size());
    // pthread_setname_np rejects a longer name outright instead of shortening it, hence the cut.
    return std::string(fullName.substr(0, kKernelNameLength));
}

void Thread::setCurrentName(std::string_view fullName)
{
    const std::string kernelName = kernelNameFor(fullName);
    pthread_setname_np(pthread_self(), kernelName.c_str());
    NameRegistry& registry = NameRegistry::shared();
    const std::lock_guard guard(registry.lock);
    registry.names[currentThreadId()] = std::string(fullName);
    registryEntry.registered = true;
}

void Thread::setCurrentKernelName(const std::string& kernelName) noexcept
{
    pthread_setname_np(pthread_self(), kernelName.c_str());
}

std::string Thread::currentName()
{
    {
        NameRegistry& registry = NameRegistry::shared();
        const std::lock_guard guard(registry.lock);
        if (auto found = registry.names.find(currentThreadId()); found != registry.names.end())
            return found->second;
    }
    // Reached when the thread has no registry entry, for instance after setCurrentKernelName()
    // alone.
    char kernelName[kKernelNameLength + 1] = {};
    pthread_getname_np(pthread_self(), kernelName, sizeof kernelName);
    return kernelName;
}

RealtimePriority Thread::requestRealtimePriority(double relativePriority)
{
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    const double clamped = std::clamp(relativePriority, 0.0, 1.0);
    sched_param parameters{};
    // Maps 0 to 1 onto the system's range, rounding to the nearest level: with levels 1 to 99, 0.5
    // gives 1 + int(49.5) = 50.
    parameters.sched_priority = lowest + static_cast<int>(clamped * (highest - lowest) + 0.5);
    const int result = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
    if (result == 0)
        return RealtimePriority::granted;
    // The pthread call returns its error number and does not set errno, so the text comes from
    // result.
    log("Warning: real-time priority refused for %@ (%s); running at normal priority", currentName(),
        std::strerror(result));
    return RealtimePriority::refused;
}

void Thread::setCurrentBackgroundPriority() noexcept
{
    // SCHED_IDLE accepts only priority 0, which the empty braces give.
    const sched_param parameters{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

bool Thread::isCurrentBackgroundPriority() noexcept
{
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(pthread_self(), &policy, &parameters) == 0 && policy == SCHED_IDLE)
        return true;
    // getpriority() can return -1 as a real nice value, so only errno, cleared beforehand, tells a
    // failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    return errno == 0 && nice >= 19;
}

}  // namespace platform
