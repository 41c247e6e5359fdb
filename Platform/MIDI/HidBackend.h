#pragma once
#include "Platform/Foundation/Export.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

/// What the system tells of one HID interface when it lists them.
struct HidDeviceInfo {
    /// The system's name for the interface ("/dev/hidraw3"), what `open` takes.
    std::string path;
    std::uint16_t vendorID = 0;
    std::uint16_t productID = 0;
    std::string manufacturer{};
    std::string product{};
    std::string serialNumber{};
    /// The USB interface of the device; -1 when not known.
    int interfaceNumber = -1;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;

    /// Vendor ID in the upper 16 bits, product ID in the lower, as a MIDI device's USB ID.
    std::uint32_t usbID() const noexcept { return std::uint32_t(vendorID) << 16 | productID; }
    friend bool operator==(const HidDeviceInfo&, const HidDeviceInfo&) = default;
};

/// One report as it crosses between threads: a fixed buffer, so that the hand-over copies
/// bytes and never allocates. A longer input report is cut at the buffer's end (the fields of
/// a controller's reports lie far below it); a longer output report is refused.
struct HidReport {
    static constexpr std::size_t kCapacity = 1024;

    /// Host ticks when the report arrived (`QBMidiHostTimeNow`).
    std::uint64_t timeStamp = 0;
    std::uint16_t length = 0;
    std::array<std::uint8_t, kCapacity> bytes{};

    std::span<const std::uint8_t> view() const noexcept { return {bytes.data(), length}; }
    /// Whether `report` fits; when it does it is copied in.
    bool assign(std::span<const std::uint8_t> report) noexcept;
};

/// One open HID interface. Made on the main thread; `read` and `write` are then called by
/// the connection's worker thread only, and the handle is closed where it is destroyed.
class PLATFORM_API HidDeviceHandle {
public:
    virtual ~HidDeviceHandle() = default;
    /// Waits at most `timeoutMilliseconds` for an input report and copies it into `buffer`
    /// (report ID first when the device numbers its reports): its length, 0 when none came,
    /// -1 when the device went or failed.
    virtual int read(std::span<std::uint8_t> buffer, int timeoutMilliseconds) noexcept = 0;
    /// Sends one output report (report ID first): the bytes written, -1 when the device went
    /// or refused it.
    virtual int write(std::span<const std::uint8_t> report) noexcept = 0;
};

/// The system's HID service: lists the interfaces and opens one. The program's is hidapi
/// over hidraw; tests install a fake. Main thread.
class PLATFORM_API HidBackend {
public:
    virtual ~HidBackend() = default;
    /// Every HID interface present now.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    /// Opens the interface at `path`; null (with the reason in `error`) when it cannot.
    virtual std::unique_ptr<HidDeviceHandle> open(const std::string& path, std::string& error) = 0;

    /// The installed backend: the system's unless a test installed another.
    static HidBackend& shared();
    /// Installs `backend` (null: the system's again); it must outlive its use.
    static void setShared(HidBackend* backend);
};

}  // namespace platform
