/*
 * Offers each key press to the shared key bindings before the platform window's own handling, and
 * keeps the first subview as large as the window.
 */
#include "Classes/iOS/app/QBTWindow.h"

#include "Classes/iOS/app/QBTKeyBindingsController.h"

const platform::ClassInfo& QBTWindow::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTWindow>("QBTWindow", platform::Window::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTWindow);

bool QBTWindow::keyPressed(const platform::KeyEvent& key)
{
    return QBTKeyBindingsController::sharedInstance().handleKey(key, *this) || platform::Window::keyPressed(key);
}

void QBTWindow::layoutSubviews()
{
    platform::Window::layoutSubviews();
    // The comparison avoids setting an unchanged frame again on each layout pass.
    if (!subviews().empty() && subviews().front()->frame() != bounds()) subviews().front()->setFrame(bounds());
}
