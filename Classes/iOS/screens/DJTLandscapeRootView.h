#pragma once
#include "Platform/UI/View.h"

/// The landscape screen's root view, made by its interface file: whenever its size changes it
/// has its screen lay out the strips, decks and mixer again. Main thread.
class DJTLandscapeRootView final : public platform::View {
    QB_OBJECT(DJTLandscapeRootView)
public:
    using View::View;

    void layoutSubviews() override;
};
