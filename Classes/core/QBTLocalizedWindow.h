#pragma once
#include "Platform/UI/Window.h"

/// A window that localizes its views' texts when its interface file has loaded. Main thread.
class QBTLocalizedWindow : public platform::Window {
    QB_OBJECT(QBTLocalizedWindow)
public:
    using Window::Window;
    void awakeFromNib() override;
};
