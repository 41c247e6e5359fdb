#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"

const platform::ClassInfo& VQPellucorIOS7DarkTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQPellucorIOS7DarkTheme>("VQPellucorIOS7DarkTheme", VQTTheme::staticClassInfo());
    return info;
}

platform::Ref<platform::Color> VQPellucorIOS7DarkTheme::popoverBackgroundColor() const
{
    return platform::Color::rgb(0.043, 0.047, 0.051);
}

platform::Ref<platform::Color> VQPellucorIOS7DarkTheme::barBackgroundColor() const
{
    static const platform::Ref<platform::Color> color = platform::Color::rgb(0.114, 0.122, 0.122);
    return color;
}
