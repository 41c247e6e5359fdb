#pragma once

#include "Classes/iOS/kit/DJTTheme.h"

/// The red skin: the shared style sets and its own colours. Main thread.
class DJTRedTheme : public DJTTheme {
    QB_OBJECT(DJTRedTheme)
public:
    using DJTTheme::DJTTheme;
    void loadTheme() override;
};
