/*
 * Plays the part of HID devices in memory. A map keyed by path holds the interfaces, and each
 * successful open gives one a fresh Line of two queues and two flags, shared with the handle it
 * returns. Reports pushed by the test come out of the handle's read, and what the handle writes
 * waits in the other queue until the test takes it. Pulling an interface out flags its Line and
 * lets go of it, while the handle keeps its own reference.
 */
#include "Platform/MIDI/FakeHidBackend.h"

#include "Platform/RealTime/WorkerRest.h"

#include <chrono>

namespace platform {
namespace {

class FakeHidDeviceHandle final : public HidDeviceHandle {
public:
    explicit FakeHidDeviceHandle(std::shared_ptr<FakeHidBackend::Line> line) : m_line(std::move(line)) { m_line->open.store(true); }
    ~FakeHidDeviceHandle() override { m_line->open.store(false); }

    int read(std::span<std::uint8_t> buffer, int timeoutMilliseconds) noexcept override
    {
        HidReport report;
        bool arrived = false;
        // The condition pops the report itself, so a report that ends the wait is already taken;
        // an unplug ends it as well.
        rt::restFor(std::chrono::milliseconds(timeoutMilliseconds), [&] {
            arrived = !m_line->unplugged.load(std::memory_order_acquire) && m_line->input.tryPop(report);
            return arrived || m_line->unplugged.load(std::memory_order_acquire);
        });
        // Unplugging wins even over a report that has just been popped, and gives -1; 0 means the
        // time passed with no report.
        if (m_line->unplugged.load(std::memory_order_acquire)) return -1;
        if (!arrived) return 0;
        const std::size_t length = std::min<std::size_t>(report.length, buffer.size());
        std::copy_n(report.bytes.begin(), length, buffer.begin());
        return static_cast<int>(length);
    }

    int write(std::span<const std::uint8_t> bytes) noexcept override
    {
        if (m_line->unplugged.load(std::memory_order_acquire)) return -1;
        HidReport report;
        if (!report.assign(bytes) || !m_line->written.tryPush(report)) return -1;
        return static_cast<int>(bytes.size());
    }

private:
    std::shared_ptr<FakeHidBackend::Line> m_line;
};

}  // namespace

void FakeHidBackend::plug(HidDeviceInfo info)
{
    // Looks the entry up before info is moved from. Plugging a known path in again keeps its open
    // count and open error.
    auto& interface = m_interfaces[info.path];
    interface.info = std::move(info);
    interface.plugged = true;
}

void FakeHidBackend::unplug(const std::string& path)
{
    const auto it = m_interfaces.find(path);
    if (it == m_interfaces.end()) return;
    it->second.plugged = false;
    // The flag goes first, while the map still reaches the Line; afterwards, reports not yet taken
    // are out of the test's reach.
    if (it->second.line) it->second.line->unplugged.store(true, std::memory_order_release);
    it->second.line.reset();
}

void FakeHidBackend::setOpenError(const std::string& path, std::optional<std::string> error)
{
    m_interfaces[path].openError = std::move(error);
}

bool FakeHidBackend::sendReport(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const auto it = m_interfaces.find(path);
    if (it == m_interfaces.end() || !it->second.line || !it->second.line->open.load()) return false;
    HidReport report;
    return report.assign(bytes) && it->second.line->input.tryPush(report);
}

std::vector<std::vector<std::uint8_t>> FakeHidBackend::takeWritten(const std::string& path)
{
    std::vector<std::vector<std::uint8_t>> written;
    const auto it = m_interfaces.find(path);
    // Needs no open handle: after a close the reports can still be taken, until the next open
    // replaces the Line.
    if (it == m_interfaces.end() || !it->second.line) return written;
    HidReport report;
    while (it->second.line->written.tryPop(report)) written.emplace_back(report.view().begin(), report.view().end());
    return written;
}

bool FakeHidBackend::isOpen(const std::string& path) const
{
    const auto it = m_interfaces.find(path);
    return it != m_interfaces.end() && it->second.line && it->second.line->open.load();
}

int FakeHidBackend::openCount(const std::string& path) const
{
    const auto it = m_interfaces.find(path);
    return it != m_interfaces.end() ? it->second.openCount : 0;
}

std::vector<HidDeviceInfo> FakeHidBackend::enumerate()
{
    std::vector<HidDeviceInfo> devices;
    for (const auto& [path, interface] : m_interfaces)
        if (interface.plugged) devices.push_back(interface.info);
    return devices;
}

std::unique_ptr<HidDeviceHandle> FakeHidBackend::open(const std::string& path, std::string& error)
{
    const auto it = m_interfaces.find(path);
    if (it == m_interfaces.end() || !it->second.plugged) {
        error = "No such device";
        return nullptr;
    }
    if (it->second.openError) {
        error = *it->second.openError;
        return nullptr;
    }
    // Counts only opens that pass the checks above. The new Line starts with empty queues, so
    // nothing left from an earlier handle reaches this one.
    ++it->second.openCount;
    it->second.line = std::make_shared<Line>();
    return std::make_unique<FakeHidDeviceHandle>(it->second.line);
}

}  // namespace platform
