#pragma once

#include <cstdint>
#include <string>

/// The device tests that choose layouts, buffer sizes and features, answered from the
/// process-wide device profile (the desktop runs as a tablet unless the setting says
/// otherwise). Class operations only; any thread but the render thread.
class QBDeviceInfo {
public:
    QBDeviceInfo() = delete;

    /// Runs as a tablet.
    static bool iPad();
    /// A tablet whose screen's longer side exceeds 1024 points.
    static bool iPadPro();
    /// Runs as a phone.
    static bool iPhone();
    /// A phone whose screen's longer side is 568, 667 or 736 points.
    static bool iPhone4Inch();
    /// A phone whose screen scale exceeds 2.1.
    static bool iPhone55Inch();
    /// Physical memory in bytes.
    static std::uint64_t totalPhysicalRAM();
    /// "~ipad" on a tablet, "~iphone" on a phone: the suffix of per-device resources.
    static std::string platformSuffix();
    /// The machine's hardware name ("x86_64").
    static std::string modelID();
    /// More than one processor core online.
    static bool isDualCoreOrBetter();
    /// Key lock (time-stretching) needs a second core.
    static bool supportsKeyLock() { return isDualCoreOrBetter(); }
    /// A screen scale of 2 or more.
    static bool isRetinaDisplay();
    static std::int32_t cpuSubtype() { return 3; }
    static bool is64BitCPU() { return sizeof(void*) == 8; }
};
