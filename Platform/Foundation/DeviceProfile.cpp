/*
 * Describes the device the program presents itself as. Facts from the kernel form the base, and a
 * short text from QUIB_DEVICE or from the stored settings can replace the idiom, screen and frame
 * rate. The process-wide profile is worked out on first use, through configured and fromSetting,
 * and then lives behind a mutex: current hands out copies and setCurrent replaces the whole.
 */
#include "Platform/Foundation/DeviceProfile.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {
namespace {

struct KernelFacts {
    std::string machine;
    std::uint64_t physicalMemoryInBytes = 0;
    unsigned coreCount = 1;
};

// Asked of the system once, on the first call. A query that fails leaves its default: an empty
// machine name, zero memory or one core.
const KernelFacts& kernelFacts()
{
    static const KernelFacts facts = [] {
        KernelFacts read;
        struct utsname names {};
        if (::uname(&names) == 0) read.machine = names.machine;
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // Both factors are widened before multiplying, so the product is not limited by the size
        // of long: 2000000 pages of 4096 bytes make 8192000000.
        if (pages > 0 && pageSize > 0)
            read.physicalMemoryInBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
        const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        if (cores > 0) read.coreCount = static_cast<unsigned>(cores);
        return read;
    }();
    return facts;
}

/// A positive, finite number making up all of `text`.
std::optional<double> positiveNumber(std::string_view text)
{
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so the end check refuses "60fps". It
    // does accept "inf" and "nan", which isfinite refuses.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number) || number <= 0.0)
        return std::nullopt;
    return number;
}

Error invalidSetting(std::string_view setting, const char* fault)
{
    return Error("device", 1, "Invalid device setting '" + std::string(setting) + "': " + fault);
}

struct ProcessProfile {
    std::mutex lock;
    DeviceProfile profile;
};

// Runs while the static in processProfile is being initialised, so nothing called from here may
// ask for the current profile; entering that initialisation again is undefined behaviour.
DeviceProfile initialProfile()
{
    const char* environment = std::getenv("QUIB_DEVICE");
    return DeviceProfile::configured(environment ? environment : "",
                                     Defaults::standard().stringForKey(DeviceProfile::kSettingKey));
}

ProcessProfile& processProfile()
{
    static ProcessProfile shared{{}, initialProfile()};
    return shared;
}

}  // namespace

DeviceProfile DeviceProfile::desktopDefault()
{
    const KernelFacts& facts = kernelFacts();
    DeviceProfile profile;
    profile.machine = facts.machine;
    profile.physicalMemoryInBytes = facts.physicalMemoryInBytes;
    profile.coreCount = facts.coreCount;
    return profile;
}

DeviceProfile DeviceProfile::configured(std::string_view environment, std::string_view setting)
{
    // The environment goes first, and a text that does not parse only logs a warning: "desk" there
    // with "phone" in the settings gives the phone profile.
    for (const std::string_view choice : {environment, setting}) {
        if (choice.empty()) continue;
        Result<DeviceProfile> chosen = fromSetting(choice);
        if (chosen) return std::move(*chosen);
        log("Warning: %@; passed over", chosen.error().description());
    }
    return desktopDefault();
}

// Reads idiom[:width x height[@scale]][/rate], cutting off each part once it is read.
// "phone:375x667@2/60" first yields the rate 60, then the idiom phone, then the scale 2, and
// leaves "375x667" for the size. Parts left out keep the desktop values, except that a phone
// brings its own screen size.
Result<DeviceProfile> DeviceProfile::fromSetting(std::string_view setting)
{
    DeviceProfile profile = desktopDefault();
    // Kept because setting shrinks below, while errors quote the full text.
    const std::string_view whole = setting;
    if (const std::size_t slash = setting.rfind('/'); slash != std::string_view::npos) {
        const std::optional<double> rate = positiveNumber(setting.substr(slash + 1));
        // positiveNumber has refused zero, so whole rates from 1 to 1000 pass and the cast to int
        // is exact.
        if (!rate || *rate != std::floor(*rate) || *rate > 1000.0)
            return invalidSetting(whole, "the frame rate is not a whole number of frames per second");
        profile.maximumFramesPerSecond = static_cast<int>(*rate);
        setting = setting.substr(0, slash);
    }
    const std::size_t colon = setting.find(':');
    // Without a colon the count is npos, which takes the whole text as the idiom.
    const std::string_view idiom = setting.substr(0, colon);
    if (idiom == "phone") {
        profile.idiom = Idiom::phone;
        profile.screenSizeInPoints = {320.0, 568.0};
    } else if (idiom != "tablet") {
        return invalidSetting(whole, "the idiom is neither 'tablet' nor 'phone'");
    }
    if (colon == std::string_view::npos) return profile;

    std::string_view screen = setting.substr(colon + 1);
    if (const std::size_t at = screen.find('@'); at != std::string_view::npos) {
        const std::optional<double> scale = positiveNumber(screen.substr(at + 1));
        if (!scale) return invalidSetting(whole, "the scale is not a positive number");
        profile.screenScale = *scale;
        screen = screen.substr(0, at);
    }
    const std::size_t by = screen.find('x');
    if (by == std::string_view::npos) return invalidSetting(whole, "the screen size is not <width>x<height>");
    const std::optional<double> width = positiveNumber(screen.substr(0, by));
    const std::optional<double> height = positiveNumber(screen.substr(by + 1));
    if (!width || !height) return invalidSetting(whole, "the screen size is not <width>x<height>");
    profile.screenSizeInPoints = {*width, *height};
    return profile;
}

DeviceProfile DeviceProfile::current()
{
    ProcessProfile& shared = processProfile();
    const std::lock_guard guard(shared.lock);
    return shared.profile;
}

// Copies handed out earlier by current keep their old values.
void DeviceProfile::setCurrent(DeviceProfile profile)
{
    ProcessProfile& shared = processProfile();
    const std::lock_guard guard(shared.lock);
    shared.profile = std::move(profile);
}

double DeviceProfile::longerScreenSide() const noexcept
{
    return std::max(screenSizeInPoints.width, screenSizeInPoints.height);
}

// Testing the longer side makes 375x667 and 667x375 equal. Whole numbers are exact in a double, so
// == is reliable for them, but a side of 667.5 does not match.
bool DeviceProfile::isTallPhone() const noexcept
{
    const double side = longerScreenSide();
    return isPhone() && (side == 568.0 || side == 667.0 || side == 736.0);
}

// The bound is exclusive: a side of 1024 is not large, 1366 is.
bool DeviceProfile::isLargeTablet() const noexcept { return isTablet() && longerScreenSide() > 1024.0; }

std::string_view DeviceProfile::deviceSuffix() const noexcept { return isTablet() ? "~ipad" : "~iphone"; }

}  // namespace platform
