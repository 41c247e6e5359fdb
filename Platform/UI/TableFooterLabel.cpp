/*
 * Styles a label and places it at the end of a table's content, reserving its height in the bottom
 * inset.
 */
#include "Platform/UI/TableFooterLabel.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TableView.h"

namespace platform {

const ClassInfo& TableFooterLabel::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TableFooterLabel>("TableFooterLabel", Label::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TableFooterLabel);

TableFooterLabel::TableFooterLabel(double height) : _height(height)
{
    setFont(Font::systemFont(14.0));
    setTextColor(Color::white(0.43));
    setTextAlignment(TextAlignment::center);
    setNumberOfLines(0);
    setBackgroundColor(Color::clearColor());
}

void TableFooterLabel::place(TableView& table, const std::optional<std::string>& text)
{
    // Starts from the current inset so that the other three sides survive; the bottom one is
    // overwritten in both cases.
    EdgeInsets inset = table.contentInset();
    if (!text) {
        removeFromSuperview();
        inset.bottom = 0.0;
        table.setContentInset(inset);
        return;
    }
    setText(*text);
    // Added only when not yet in this table, so repeated calls just move it.
    if (superview().get() != &table) table.addSubview(retained(this));
    // The content height must already reflect the reload.
    setFrame({12.0, table.contentHeight(), std::max(0.0, table.bounds().width - 24.0), _height});
    inset.bottom = _height;
    table.setContentInset(inset);
}

}  // namespace platform
