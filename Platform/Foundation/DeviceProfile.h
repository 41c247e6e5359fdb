#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// What kind of device the program runs as: the idiom and screen that choose layouts,
/// interface files and images, and the machine facts read from the kernel. The idiom and the
/// screen are a setting (the desktop runs as a 1024 × 768 point tablet at scale 2); the
/// process-wide profile is read once from `QUIB_DEVICE` or the setting "QuibDeviceProfile"
/// and may be replaced. A plain value;
/// `current` and `setCurrent` may be called from any thread but the render thread.
class PLATFORM_API DeviceProfile {
public:
    /// The kind of device whose layouts and resources the program uses.
    enum class Idiom : std::uint8_t { tablet, phone };

    /// The settings key of the profile, in the form `fromSetting` reads.
    static constexpr std::string_view kSettingKey = "QuibDeviceProfile";

    /// A size in points.
    struct ScreenSize {
        double width = 0.0;   ///< points
        double height = 0.0;  ///< points
        friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
    };

    Idiom idiom = Idiom::tablet;
    /// The main screen as the program lays it out.
    ScreenSize screenSizeInPoints{1024.0, 768.0};
    /// Pixels per point.
    double screenScale = 2.0;
    /// Frames per second the screen shows at most.
    int maximumFramesPerSecond = 60;
    /// The kernel's machine name ("x86_64", "aarch64").
    std::string machine;
    std::uint64_t physicalMemoryInBytes = 0;
    /// Processor cores online.
    unsigned coreCount = 1;
    /// Whether the device has a haptic engine (a desktop has none).
    bool hasHapticFeedback = false;

    /// The desktop's profile with this machine's kernel values.
    static DeviceProfile desktopDefault();
    /// The desktop default changed by a setting: "tablet" or "phone", optionally followed by
    /// ":<width>x<height>" in points and "@<scale>", and by "/<frames per second>" for the
    /// screen's maximum rate ("phone:375x667@2", "tablet:1024x768@2/120"). A phone without a
    /// size gets 320 × 568 points.
    static Result<DeviceProfile> fromSetting(std::string_view setting);
    /// The profile the environment's choice names, else the one the stored setting names,
    /// else the desktop default. An invalid choice logs one warning and is passed over; an
    /// empty one counts as none.
    static DeviceProfile configured(std::string_view environment, std::string_view setting);
    /// The process-wide profile: `configured` with `QUIB_DEVICE` and the stored setting on
    /// first use, or what `setCurrent` gave.
    static DeviceProfile current();
    /// Replaces the process-wide profile; later lookups and layouts use it.
    static void setCurrent(DeviceProfile profile);

    /// Whether the idiom is the tablet one.
    bool isTablet() const noexcept { return idiom == Idiom::tablet; }
    /// Whether the idiom is the phone one.
    bool isPhone() const noexcept { return idiom == Idiom::phone; }
    /// A phone whose longer screen side is 568, 667 or 736 points.
    bool isTallPhone() const noexcept;
    /// A tablet whose longer screen side exceeds 1024 points.
    bool isLargeTablet() const noexcept;
    /// The file-name suffix of per-device resources: "~ipad" on a tablet, "~iphone" on a phone.
    std::string_view deviceSuffix() const noexcept;
    /// The longer of the screen's sides, in points.
    double longerScreenSide() const noexcept;

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

}  // namespace platform
