/*
 * Localizes the subviews before the base class's awakeFromNib runs, so that call already finds the
 * translated texts in place.
 */
#include "Classes/core/QBTLocalizedView.h"

#include "Classes/core/QBTLocalizer.h"

const platform::ClassInfo& QBTLocalizedView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTLocalizedView>("QBTLocalizedView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTLocalizedView);

void QBTLocalizedView::awakeFromNib()
{
    QBTLocalizer::localizeContentView(*this);
    View::awakeFromNib();
}
