/*
 * Derives the tall-phone variant of an image name and looks that image up.
 */
#include "Classes/iOS/kit/DJTThemeExtensions.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Image.h"

std::string DJTThemeExtensions::deviceSpecificNameFor(std::string_view name, bool tallPhone)
{
    if (!tallPhone) return std::string(name);
    // Taken from the last component, so the dot in a folder name is not mistaken for an extension:
    // "a.bundle/bg" becomes "a.bundle/bg568h", and "a.bundle/bg.png" becomes
    // "a.bundle/bg568h.png".
    const std::string extension = platform::paths::extension(platform::paths::lastComponent(name));
    const std::string stem = extension.empty() ? std::string(name) : platform::paths::deletingExtension(name);
    return stem + "568h" + (extension.empty() ? std::string() : "." + extension);
}

platform::Ref<platform::Image> DJTThemeExtensions::deviceSpecificImageNamed(std::string_view name)
{
    return platform::Image::named(deviceSpecificNameFor(name, QBDeviceInfo::iPhone4Inch()));
}
