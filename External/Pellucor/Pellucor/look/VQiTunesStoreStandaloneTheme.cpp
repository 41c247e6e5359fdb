/*
 * Describes the theme to the object system once, on first use, as a subclass of the iOS 7 light
 * theme.
 */
#include "Pellucor/look/VQiTunesStoreStandaloneTheme.h"

const platform::ClassInfo& VQiTunesStoreStandaloneTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQiTunesStoreStandaloneTheme>("VQiTunesStoreStandaloneTheme",
                                                                                          VQPellucorIOS7LightTheme::staticClassInfo());
    return info;
}
