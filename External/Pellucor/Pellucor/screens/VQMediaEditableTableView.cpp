/*
 * Registers the editable table's class under its name, with the theme style name as a property to
 * read and write and the refresh control with a getter alone.
 */
#include "Pellucor/screens/VQMediaEditableTableView.h"

const platform::ClassInfo& VQMediaEditableTableView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaEditableTableView>("VQMediaEditableTableView", platform::EditableTableView::staticClassInfo())
            .property(themeStyleNameKey(), &VQMediaEditableTableView::themeStyleName, &VQMediaEditableTableView::setThemeStyleName)
            .property(refreshControlKey(), platform::ValueKind::object, &refreshControlOf);
    return info;
}

QB_REGISTER_CLASS(VQMediaEditableTableView);
