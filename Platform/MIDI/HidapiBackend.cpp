/*
 * Lists and opens HID interfaces through hidapi and turns its wide strings into narrow ones.
 * Listing and opening both depend on the constructor having initialised the library: without it
 * the list is empty and opening gives null with a reason. An opened device is owned by a handle
 * object, which closes it on destruction.
 */
#include "Platform/MIDI/HidapiBackend.h"

#include "Platform/Foundation/Log.h"

#include <hidapi.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

namespace platform {
namespace {

// Converts character by character in the current C locale. Null gives an empty string, and a
// character the locale cannot express becomes '?', so the rest of the text survives.
std::string narrow(const wchar_t* text)
{
    if (!text) return {};
    std::string result;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (; *text; ++text) {
        const std::size_t length = std::wcrtomb(bytes, *text, &state);
        if (length == static_cast<std::size_t>(-1)) {
            result.push_back('?');
            // After a failed conversion the shift state is unspecified, so it starts anew for the
            // next character.
            state = {};
        } else {
            result.append(bytes, length);
        }
    }
    return result;
}

class HidapiDeviceHandle final : public HidDeviceHandle {
public:
    explicit HidapiDeviceHandle(hid_device* device) : m_device(device) {}
    ~HidapiDeviceHandle() override { hid_close(m_device); }

    int read(std::span<std::uint8_t> buffer, int timeoutMilliseconds) noexcept override
    {
        // hidapi's results already match the interface: a length, 0 on timeout, -1 on error.
        return hid_read_timeout(m_device, buffer.data(), buffer.size(), timeoutMilliseconds);
    }

    int write(std::span<const std::uint8_t> report) noexcept override { return hid_write(m_device, report.data(), report.size()); }

private:
    hid_device* m_device;
};

}  // namespace

HidapiBackend::HidapiBackend()
{
    m_initialized = hid_init() == 0;
    if (!m_initialized) log("HID is not available: %@", narrow(hid_error(nullptr)));
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate()
{
    std::vector<HidDeviceInfo> devices;
    if (!m_initialized) return devices;
    // Zero for vendor and product matches every device.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry; entry = entry->next) {
        HidDeviceInfo info;
        info.path = entry->path ? entry->path : "";
        info.vendorID = entry->vendor_id;
        info.productID = entry->product_id;
        info.manufacturer = narrow(entry->manufacturer_string);
        info.product = narrow(entry->product_string);
        info.serialNumber = narrow(entry->serial_number);
        info.interfaceNumber = entry->interface_number;
        info.usagePage = entry->usage_page;
        info.usage = entry->usage;
        devices.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return devices;
}

std::unique_ptr<HidDeviceHandle> HidapiBackend::open(const std::string& path, std::string& error)
{
    if (!m_initialized) {
        error = "HID is not available";
        return nullptr;
    }
    hid_device* device = hid_open_path(path.c_str());
    if (!device) {
        // There is no device to ask, so the library-wide error is read.
        error = narrow(hid_error(nullptr));
        if (error.empty()) error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<HidapiDeviceHandle>(device);
}

}  // namespace platform
