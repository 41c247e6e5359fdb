/*
 * Hands itself to the localizer before the base class's awakeFromNib; its accessibility label can
 * name the strings table, as for a localized view.
 */
#include "Classes/core/QBTLocalizedWindow.h"

#include "Classes/core/QBTLocalizer.h"

const platform::ClassInfo& QBTLocalizedWindow::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTLocalizedWindow>("QBTLocalizedWindow", Window::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTLocalizedWindow);

void QBTLocalizedWindow::awakeFromNib()
{
    QBTLocalizer::localizeWindow(*this);
    Window::awakeFromNib();
}
