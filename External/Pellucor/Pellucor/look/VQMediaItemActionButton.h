#pragma once
#include "Platform/UI/Button.h"

/// The button of a row's action, a class of its own for the screens that look for it. Main
/// thread.
class VQMediaItemActionButton : public platform::Button {
    QB_OBJECT(VQMediaItemActionButton)
public:
    using platform::Button::Button;
};
