/*
 * The atomic exchange claims the static buffer and the release store frees it, so two threads
 * never write to it at once.
 */
#include "Classes/effects/engine/SBTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

void trace(const char* format, ...) noexcept
{
    static std::atomic<bool> formatting{false};
    static char buffer[8192];
    if (formatting.exchange(true, std::memory_order_acquire)) return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    formatting.store(false, std::memory_order_release);
}
