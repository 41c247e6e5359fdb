#pragma once
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"

/// The light theme with the system blue as the My Music tint, for the music store shown on
/// its own. Main thread.
class VQiTunesStoreStandaloneTheme : public VQPellucorIOS7LightTheme {
    QB_OBJECT(VQiTunesStoreStandaloneTheme)
public:
    platform::Ref<platform::Color> itunesTintColor() const override { return blueTintColor(); }
};
