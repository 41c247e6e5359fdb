/*
 * Gives out the process-wide HID service: an installed one if set, which is not owned, else a
 * system one made on first use.
 */
#include "Platform/MIDI/HidBackend.h"

#include "Platform/MIDI/HidapiBackend.h"

#include <algorithm>

namespace platform {
namespace {

HidBackend* g_installed = nullptr;

}  // namespace

bool HidReport::assign(std::span<const std::uint8_t> report) noexcept
{
    // An oversized report is refused whole, leaving the old contents.
    if (report.size() > kCapacity) return false;
    std::copy(report.begin(), report.end(), bytes.begin());
    length = static_cast<std::uint16_t>(report.size());
    return true;
}

HidBackend& HidBackend::shared()
{
    if (g_installed) return *g_installed;
    static HidapiBackend system;
    return system;
}

void HidBackend::setShared(HidBackend* backend)
{
    g_installed = backend;
}

}  // namespace platform
