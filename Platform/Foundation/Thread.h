#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

/// What became of a request for real-time scheduling.
enum class RealtimePriority : std::uint8_t { granted, refused };

/// One of our own threads (feeder, analysis, time-stretch, writer, queue workers): started at
/// construction under the name "com.corvandine.<class name>", joined at destruction. Owned by
/// the object that needs the thread; constructed and destroyed on the owner's thread.
///
/// The kernel keeps 15 characters of a thread's name, so the kernel is given the class-name
/// part (the common prefix alone would fill it) and the full name is kept in a process-wide
/// registry that logs read through currentName(). For a recursive lock use
/// std::recursive_mutex: the platform adds nothing to it.
class PLATFORM_API Thread {
public:
    /// Starts `body` on a new thread named for `className`.
    Thread(std::string_view className, std::function<void()> body);
    /// Joins the thread: the body must have been told to return.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Whether the calling thread is this one. Any thread.
    bool isCurrent() const noexcept { return std::this_thread::get_id() == _thread.get_id(); }
    /// The thread's full name. Any thread.
    const std::string& name() const noexcept { return _name; }

    /// "com.corvandine.<className>", the name our threads carry.
    static std::string nameForClass(std::string_view className);
    /// Names the calling thread: the full name in the registry, a 15-character form in the kernel.
    static void setCurrentName(std::string_view fullName);
    /// Gives the calling thread only its kernel name (from kernelNameFor), without touching the
    /// registry: for threads that may neither allocate nor lock, such as an audio callback.
    static void setCurrentKernelName(const std::string& kernelName) noexcept;
    /// The calling thread's full name: the registered one, else the kernel's. Any thread.
    static std::string currentName();
    /// Asks for SCHED_FIFO for the calling thread at `relativePriority` (0 = the lowest
    /// real-time level, 1 = the highest). When the system refuses, logs one line and the
    /// thread goes on at normal priority.
    static RealtimePriority requestRealtimePriority(double relativePriority);
    /// Puts the calling thread at idle priority for good (SCHED_IDLE, else the highest nice
    /// value; an unprivileged thread cannot come back): for work that must never compete
    /// with playback, on a thread of its own.
    static void setCurrentBackgroundPriority() noexcept;
    /// Whether the calling thread runs at idle priority.
    static bool isCurrentBackgroundPriority() noexcept;
    /// The 15-character form the kernel gets for `fullName`.
    static std::string kernelNameFor(std::string_view fullName);

private:
    std::string _name;
    std::thread _thread;
};

/// The calling thread's full name, for logs. Any thread.
inline std::string currentThreadName() { return Thread::currentName(); }

}  // namespace platform
