#pragma once
#include "Platform/Foundation/Export.h"

#include <source_location>

namespace platform {

/// Whether the calling thread is the process's main thread. Any thread.
PLATFORM_API bool isMainThread() noexcept;

namespace detail {
[[noreturn]] PLATFORM_API void assertionFailed(const char* condition, std::source_location where);
/// Stops debug and test builds; a release build logs once per call site and goes on.
PLATFORM_API bool verifyFailed(const char* condition, std::source_location where);
}  // namespace detail

}  // namespace platform

/// Marks code that runs on the render thread: no allocation, no lock but a try-lock, no log.
/// Under clang 19 and later it is the compiler's nonblocking effect, in the attribute's GNU
/// spelling, the one that may stand before a declaration and still applies to the function's
/// type: every declaration and the definition carry it alike, and tools/realtime-check.py
/// follows each call of a marked function. Other compilers see nothing.
#if defined(__clang__) && __clang_major__ >= 19
#define QB_REALTIME __attribute__((nonblocking))
#else
#define QB_REALTIME
#endif

/// An invariant that our own code establishes.
#define QB_ASSERT(condition)                                                                  \
    ((condition) ? void(0)                                                                    \
                 : ::platform::detail::assertionFailed(#condition, std::source_location::current()))

/// A check with a fallback: `if (!QB_VERIFY(ok)) return;`. True when the condition holds.
#define QB_VERIFY(condition)                                                                  \
    ((condition) ? true : ::platform::detail::verifyFailed(#condition, std::source_location::current()))

#define QB_ASSERT_MAIN_THREAD() QB_ASSERT(::platform::isMainThread())
