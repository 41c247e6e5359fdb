#pragma once

#include "Platform/Foundation/Ref.h"

#include <string>
#include <string_view>

namespace platform {
class Image;
}

/// The skins' image lookup for tall phones. Class operations only; main thread.
class DJTThemeExtensions {
public:
    DJTThemeExtensions() = delete;

    /// `name` as a tall phone's image takes it: "568h" (no hyphen) before the extension, any
    /// folder prefix kept; elsewhere `name` unchanged.
    static std::string deviceSpecificNameFor(std::string_view name, bool tallPhone);
    /// The named image for this device's variant of `name`; no fallback to the plain name.
    static platform::Ref<platform::Image> deviceSpecificImageNamed(std::string_view name);
};
