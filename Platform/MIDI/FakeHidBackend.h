#pragma once
#include "Platform/MIDI/HidBackend.h"
#include "Platform/RealTime/SpscQueue.h"

#include <atomic>
#include <map>
#include <optional>

namespace platform {

/// A HID service for tests and the control harness: the test plugs interfaces in and pulls
/// them out, plays the controller by handing input reports in, and reads back the output
/// reports the program sent. The test's thread is the one that hands reports in and reads
/// them back; the program's worker reads and writes without waiting on it.
class PLATFORM_API FakeHidBackend final : public HidBackend {
public:
    /// Plugs an interface in; its path is the one the description gives.
    void plug(HidDeviceInfo info);
    /// Pulls it out: it leaves the list, and an open handle reads and writes no more.
    void unplug(const std::string& path);
    /// Makes opening the interface fail with `error` (none: opens again).
    void setOpenError(const std::string& path, std::optional<std::string> error);
    /// Hands an input report to the open handle of `path`; false when none is open or its
    /// queue is full.
    bool sendReport(const std::string& path, std::span<const std::uint8_t> report);
    /// The output reports written to `path` since the last call, oldest first.
    std::vector<std::vector<std::uint8_t>> takeWritten(const std::string& path);
    /// Whether a handle of `path` is open now.
    bool isOpen(const std::string& path) const;
    /// How often `path` was opened.
    int openCount(const std::string& path) const;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDeviceHandle> open(const std::string& path, std::string& error) override;

    /// What one interface and its open handle share.
    struct Line {
        rt::SpscQueue<HidReport, 64> input;
        rt::SpscQueue<HidReport, 256> written;
        std::atomic<bool> unplugged{false};
        std::atomic<bool> open{false};
    };

private:
    struct Interface {
        HidDeviceInfo info;
        bool plugged = true;
        std::optional<std::string> openError;
        int openCount = 0;
        std::shared_ptr<Line> line;
    };

    std::map<std::string, Interface> m_interfaces;
};

}  // namespace platform
