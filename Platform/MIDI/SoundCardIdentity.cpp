/*
 * Derives a sound card's identity from sysfs attribute files. It resolves the card's device link
 * and looks in the parent folder for vendor and product numbers; if both are valid, they and the
 * position on the bus form the identity. Otherwise the card's id file is used, or the card number
 * if that cannot be read. The helpers return no value for a failed read, so the caller can choose
 * a fallback.
 */
#include "Platform/MIDI/SoundCardIdentity.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

std::optional<std::string> sysfsLine(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

std::optional<std::uint32_t> sysfsNumber(const std::filesystem::path& path, int base)
{
    const auto line = sysfsLine(path);
    if (!line || line->empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value, base);
    // The whole line must be a number: "12x" gives no value instead of 12, as does one too large
    // for 32 bits.
    if (error != std::errc() || end != line->data() + line->size()) return std::nullopt;
    return value;
}

// "2.3.1" (ports from the root hub) after the bus number in the top byte, a nibble a port,
// as far as four levels go; deeper hubs are cut off.
std::uint32_t usbLocation(std::uint32_t bus, const std::string& devpath)
{
    // Bus 1 with "2.3.1" gives 0x01000000 | 2 << 20 | 3 << 16 | 1 << 12 = 0x01231000. The shifts
    // 20 down to 0 leave room for six ports.
    std::uint32_t location = (bus & 0xFF) << 24;
    int shift = 20;
    std::size_t start = 0;
    while (start < devpath.size() && shift >= 0) {
        // After the last port there is no further dot; the minimum turns npos into the end of the
        // string, and the next start lies past it, which ends the loop.
        const std::size_t dot = std::min(devpath.find('.', start), devpath.size());
        std::uint32_t port = 0;
        std::from_chars(devpath.data() + start, devpath.data() + dot, port);
        location |= (port & 0xF) << shift;
        shift -= 4;
        start = dot + 1;
    }
    return location;
}

std::string sysfsHex(std::uint32_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Fills from the right, so leading zeros remain: 0x56 in four digits is "0056".
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

}  // namespace

std::optional<SoundCardIdentity> SoundCardIdentity::forCard(int card, const std::string& sysfsRoot)
{
    if (card < 0) return std::nullopt;
    const std::filesystem::path cardFolder = std::filesystem::path(sysfsRoot) / "class/sound" / ("card" + std::to_string(card));
    // With an error code passed, the file system calls report failure through it instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(cardFolder, error)) return std::nullopt;

    // The card's device is a USB interface; its parent, the USB device, carries the IDs.
    const std::filesystem::path device = std::filesystem::canonical(cardFolder / "device", error);
    // A card without a resolvable device link skips the USB lookup and gets the "card:" identity
    // below.
    if (!error) {
        const std::filesystem::path usbDevice = device.parent_path();
        const auto vendor = sysfsNumber(usbDevice / "idVendor", 16);
        const auto product = sysfsNumber(usbDevice / "idProduct", 16);
        // The limit keeps each number within 16 bits, so both fit the packed value: 0x1234 and
        // 0x0056 give 0x12340056.
        if (vendor && product && *vendor <= 0xFFFF && *product <= 0xFFFF) {
            SoundCardIdentity identity;
            identity.usbVendorProduct = *vendor << 16 | *product;
            identity.usbLocationID = usbLocation(sysfsNumber(usbDevice / "busnum", 10).value_or(0),
                                                 sysfsLine(usbDevice / "devpath").value_or(""));
            identity.deviceIdentity = "usb:" + sysfsHex(*vendor, 4) + ":" + sysfsHex(*product, 4) + "@" + sysfsHex(identity.usbLocationID, 8);
            return identity;
        }
    }
    SoundCardIdentity identity;
    identity.deviceIdentity = "card:" + sysfsLine(cardFolder / "id").value_or(std::to_string(card));
    return identity;
}

}  // namespace platform
