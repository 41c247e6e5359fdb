#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"

#include <string_view>

/// The images that the library's themes name: status marks, menu and queue buttons, the sort
/// button's background, the empty-list pictures and the placeholder artwork. An image of that
/// name among the program's resources wins; otherwise the framework draws its own, at the main
/// screen's scale, once per name and scale. Main thread (the themes build their sets there).
class VQTThemeImages {
public:
    /// The image of `name`, or null for a name the library does not know.
    static platform::Ref<platform::Image> imageNamed(std::string_view name);
    /// The image of `name` drawn as a template: its opaque parts in `color`; null as above.
    static platform::Ref<platform::Image> templateImageNamed(std::string_view name, const platform::Color& color);
};
