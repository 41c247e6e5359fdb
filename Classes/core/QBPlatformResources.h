#pragma once

#include "Platform/Foundation/Ref.h"

#include <string>
#include <string_view>

namespace platform {
class Bundle;
class DeviceProfile;
class Image;
}  // namespace platform

/// Chooses the per-device variant of an interface file or image name: "-568h~iphone" on a
/// tall phone, "~iphone" on a phone, "~ipad" on a tablet, when the bundle holds that file,
/// else the plain name. Class operations only; any thread but the render thread.
class QBPlatformResources {
public:
    QBPlatformResources() = delete;

    /// The extension of interface files.
    static constexpr std::string_view kInterfaceFileExtension = "nib";

    /// The interface file name to load for `name` (the class's name when empty), without its
    /// extension: the first device variant with a file in `bundle`, else `name` itself.
    static std::string platformNibName(std::string_view name, std::string_view className,
                                       const platform::Bundle& bundle, const platform::DeviceProfile& device);
    /// The image name to load for `name` ("knob.png"): the device variant ("knob~ipad.png")
    /// when `bundle` holds it, else `name`; a non-empty `prefix` is then put in front.
    static std::string platformImageName(std::string_view name, std::string_view prefix,
                                         const platform::Bundle& bundle, const platform::DeviceProfile& device);
    /// The main bundle's image of `platformImageName` for the current device; null when none.
    static platform::Ref<platform::Image> platformImageNamed(std::string_view name, std::string_view prefix = {});
};
