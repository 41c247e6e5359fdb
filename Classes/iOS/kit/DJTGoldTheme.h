#pragma once

#include "Classes/iOS/kit/DJTTheme.h"

/// The gold skin: the shared style sets and its own colours. Main thread.
class DJTGoldTheme : public DJTTheme {
    QB_OBJECT(DJTGoldTheme)
public:
    using DJTTheme::DJTTheme;
    void loadTheme() override;
};
