#pragma once

#include "Classes/iOS/kit/DJTTheme.h"

/// The default skin: the shared style sets and its own colours. Main thread.
class DJTDefaultTheme : public DJTTheme {
    QB_OBJECT(DJTDefaultTheme)
public:
    using DJTTheme::DJTTheme;
    void loadTheme() override;
};
