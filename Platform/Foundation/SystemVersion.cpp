/*
 * Keeps one process-wide version number in an atomic, which Override replaces for a scope and then
 * puts back.
 */
#include "Platform/Foundation/SystemVersion.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<double>& version()
{
    static std::atomic<double> current{SystemVersion::kDesktop};
    return current;
}

}  // namespace

double SystemVersion::current() noexcept
{
    return version().load(std::memory_order_acquire);
}

void SystemVersion::setCurrent(double value) noexcept
{
    version().store(value, std::memory_order_release);
}

// Saves the old value before replacing it; nested overrides must end in reverse order to restore
// correctly.
SystemVersion::Override::Override(double value) noexcept : _previous(current())
{
    setCurrent(value);
}

SystemVersion::Override::~Override()
{
    setCurrent(_previous);
}

}  // namespace platform
