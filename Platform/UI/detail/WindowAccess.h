#pragma once
// Inside the platform layer only.
#include "Platform/UI/Window.h"

#include <QImage>

namespace platform::detail {

struct WindowAccess {
    static const QImage& frameBuffer(const Window& window);
};

}  // namespace platform::detail
