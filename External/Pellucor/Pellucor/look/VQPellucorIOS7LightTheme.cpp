#include "Pellucor/look/VQPellucorIOS7LightTheme.h"

const platform::ClassInfo& VQPellucorIOS7LightTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQPellucorIOS7LightTheme>("VQPellucorIOS7LightTheme", VQTTheme::staticClassInfo());
    return info;
}

platform::Ref<platform::Color> VQPellucorIOS7LightTheme::popoverBackgroundColor() const
{
    return platform::Color::white(1.0);
}

platform::Ref<platform::Color> VQPellucorIOS7LightTheme::barBackgroundColor() const
{
    static const platform::Ref<platform::Color> color = platform::Color::rgb(0.973, 0.973, 0.973);
    return color;
}
