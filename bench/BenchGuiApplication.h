#pragma once
#include "Platform/UI/GuiApplication.h"

/// The one GUI application object of the bench program, made on first use: the benches that
/// draw windows share it, since a process holds one at a time.
inline platform::GuiApplication& benchGuiApplication()
{
    static platform::GuiApplication instance;
    return instance;
}
