/*
 * Builds a candidate name from the device's suffix, asks the bundle whether exactly that file
 * exists, and falls back to the plain name when it does not. The bundle and device are passed in,
 * so the two naming functions depend only on their arguments. The image loader is the one place
 * that fills in the main bundle and the current device.
 */
#include "Classes/core/QBPlatformResources.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Image.h"

#include <vector>

std::string QBPlatformResources::platformNibName(std::string_view name, std::string_view className,
                                                 const platform::Bundle& bundle,
                                                 const platform::DeviceProfile& device)
{
    const std::string suffix(device.deviceSuffix());
    std::string base = platform::paths::deletingExtension(name);
    if (base.empty()) base = className;
    if (suffix.empty()) return base;

    std::vector<std::string> candidates;
    // The order is the preference: for "Mixer" on a tall phone "Mixer-568h~iphone" is tried before
    // "Mixer~iphone", and the first hit ends the search.
    if (device.isTallPhone()) candidates.push_back(base + "-568h" + suffix);
    candidates.push_back(base + suffix);
    for (const std::string& candidate : candidates)
        if (bundle.pathForExactResource(candidate, kInterfaceFileExtension)) return candidate;
    return base;
}

std::string QBPlatformResources::platformImageName(std::string_view name, std::string_view prefix,
                                                   const platform::Bundle& bundle,
                                                   const platform::DeviceProfile& device)
{
    std::string chosen(name);
    const std::string suffix(device.deviceSuffix());
    if (!suffix.empty()) {
        const std::string extension = platform::paths::extension(name);
        const std::string variant = platform::paths::deletingExtension(name) + suffix;
        // The bundle is asked without `prefix`, which is only joined to the result below. A name
        // without an extension gets no trailing dot.
        if (bundle.pathForExactResource(variant, extension))
            chosen = extension.empty() ? variant : variant + "." + extension;
    }
    return prefix.empty() ? chosen : std::string(prefix) + chosen;
}

platform::Ref<platform::Image> QBPlatformResources::platformImageNamed(std::string_view name, std::string_view prefix)
{
    return platform::Image::named(platformImageName(name, prefix, platform::Bundle::main(), platform::DeviceProfile::current()));
}
