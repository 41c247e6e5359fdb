/*
 * Shows a list of strings in a sheet over a window and reports the chosen row. The static show
 * function builds the picker, adds it to the origin's window and remembers it weakly, so one
 * picker is current at a time. Tapping a row only moves the checkmark; Done closes the sheet and
 * hands the row to the handler, while Cancel or a touch outside the sheet closes it without a
 * report. The picker is its own table's data source and delegate.
 */
#include "Platform/UI/ActionSheetStringPicker.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace platform {

namespace {

// Weak, so this does not keep a picker alive; once the picker is gone, lock gives null.
Weak<ActionSheetStringPicker>& shownPicker()
{
    static Weak<ActionSheetStringPicker> picker;
    return picker;
}

Ref<Button> barButton(const std::string& title, bool bold)
{
    auto button = make<Button>();
    button->setTitle(title, ControlState::normal);
    button->setTitleColor(Color::rgb(0.0, 0.48, 1.0), ControlState::normal);
    button->setTitleColor(Color::rgb(0.0, 0.48, 1.0, 0.3), ControlState::highlighted);
    button->titleLabel()->setFont(bold ? Font::boldSystemFont(16.0) : Font::systemFont(16.0));
    return button;
}

}  // namespace

const ClassInfo& ActionSheetStringPicker::staticClassInfo()
{
    static const auto info = ClassInfo::describe<ActionSheetStringPicker>("ActionSheetStringPicker", View::staticClassInfo());
    return info;
}

Ref<ActionSheetStringPicker> ActionSheetStringPicker::current()
{
    return shownPicker().lock();
}

Ref<ActionSheetStringPicker> ActionSheetStringPicker::showPickerWithTitle(std::string title, std::vector<std::string> rows,
                                                                         std::int64_t initialRow, DoneHandler done, View& origin)
{
    const Ref<Window> window = origin.window();
    if (!window) return nullptr;
    // The earlier picker is cancelled, not finished, so its handler never runs.
    if (const Ref<ActionSheetStringPicker> shown = current()) shown->cancel();
    auto picker = make<ActionSheetStringPicker>(std::move(title), std::move(rows), initialRow, std::move(done));
    // Layout places the sheet by this rectangle, so it must be set before layoutIfNeeded below.
    picker->_area = origin.convertRectToView(origin.bounds(), window.get());
    picker->setFrame(window->bounds());
    window->addSubview(picker);
    picker->layoutIfNeeded();
    shownPicker() = Weak<ActionSheetStringPicker>(picker.get());
    return picker;
}

ActionSheetStringPicker::ActionSheetStringPicker(std::string title, std::vector<std::string> rows, std::int64_t initialRow, DoneHandler done)
    : _title(std::move(title)), _rows(std::move(rows)), _doneHandler(std::move(done))
{
    // Keeps the row inside the list: with 3 rows, 7 becomes 2 and -4 becomes 0. The inner max
    // holds the upper bound at 0 for an empty list, since clamp needs a range that is not
    // reversed.
    _selected = std::clamp<std::int64_t>(initialRow, 0, std::max<std::int64_t>(0, static_cast<std::int64_t>(_rows.size()) - 1));
    setBackgroundColor(Color::white(0.0, 0.25));
    _sheet = make<View>();
    _sheet->setBackgroundColor(Color::white(0.97));
    addSubview(_sheet);
    _titleLabel = make<Label>();
    _titleLabel->setText(_title);
    _titleLabel->setFont(Font::boldSystemFont(15.0));
    _titleLabel->setTextAlignment(TextAlignment::center);
    _sheet->addSubview(_titleLabel);
    _cancel = barButton("Cancel", false);
    _cancel->addTarget(*this, [](Object& self, Control&, Event*) { static_cast<ActionSheetStringPicker&>(self).cancel(); },
                       ControlEvent::touchUpInside);
    _sheet->addSubview(_cancel);
    _done = barButton("Done", true);
    _done->addTarget(*this, [](Object& self, Control&, Event*) { static_cast<ActionSheetStringPicker&>(self).done(); },
                     ControlEvent::touchUpInside);
    _sheet->addSubview(_done);
    _table = make<EditableTableView>();
    _table->setRowHeight(kRowHeight);
    _table->setBackgroundColor(Color::whiteColor());
    _table->setDataSource(this);
    _table->setDelegate(this);
    _sheet->addSubview(_table);
}

void ActionSheetStringPicker::layoutSubviews()
{
    const double rowsHeight = kRowHeight * static_cast<double>(_rows.size());
    // The sheet is as tall as its bar and rows but no taller than the origin's area, and sits at
    // that area's bottom edge. Longer lists scroll in the table.
    const double height = std::min(_area.height, kBarHeight + rowsHeight);
    _sheet->setFrame({_area.x, _area.maxY() - height, _area.width, height});
    _cancel->setFrame({8.0, 0.0, 80.0, kBarHeight});
    _done->setFrame({_area.width - 88.0, 0.0, 80.0, kBarHeight});
    // The title takes what the buttons leave: at a width of 320 it runs from 92 to 228, and Done
    // starts at 232. Below 184 its width stays 0 instead of going negative.
    _titleLabel->setFrame({92.0, 0.0, std::max(0.0, _area.width - 184.0), kBarHeight});
    _table->setFrame({0.0, kBarHeight, _area.width, height - kBarHeight});
    _table->scrollToRowAtIndexPath({0, _selected}, TableViewScrollPosition::none, false);
}

void ActionSheetStringPicker::selectRow(std::int64_t row)
{
    // A row outside the list leaves the selection as it was.
    if (row < 0 || row >= static_cast<std::int64_t>(_rows.size())) return;
    _selected = row;
    // Cells draw the checkmark when they are built, so the table must ask for them again.
    _table->reloadData();
}

void ActionSheetStringPicker::done()
{
    const DoneHandler handler = std::move(_doneHandler);
    const std::int64_t row = _selected;
    // Closing first clears the current picker, so a handler that shows another one finds none to
    // cancel.
    close();
    if (handler && !_rows.empty()) handler(row);
}

void ActionSheetStringPicker::cancel()
{
    // Dropped before closing, so the choice is never reported.
    _doneHandler = nullptr;
    close();
}

void ActionSheetStringPicker::close()
{
    // Removal from the window may release the last other reference, so this one keeps the object
    // alive until close returns.
    const Ref<ActionSheetStringPicker> keep = retained(this);
    // Clears the record only if it still names this picker, so closing an older one leaves a newer
    // one current.
    if (shownPicker().lock().get() == this) shownPicker() = {};
    removeFromSuperview();
}

void ActionSheetStringPicker::touchesEnded(const TouchSet& touches, Event&)
{
    // A click on the dimmed window beside the sheet.
    if (!_sheet->frame().contains(touches.front()->locationInView(this))) cancel();
}

std::int64_t ActionSheetStringPicker::numberOfRowsInSection(TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(_rows.size());
}

Ref<TableViewCell> ActionSheetStringPicker::cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("Row");
    if (!cell) {
        cell = make<TableViewCell>("Row");
        cell->setBackgroundColor(Color::whiteColor());
        cell->textLabel()->setTextAlignment(TextAlignment::center);
    }
    // Text and checkmark are set on each request, because a reused cell still carries those of its
    // former row.
    cell->textLabel()->setText(_rows[static_cast<std::size_t>(indexPath.row)]);
    cell->setAccessoryType(indexPath.row == _selected ? CellAccessory::checkmark : CellAccessory::none);
    return cell;
}

void ActionSheetStringPicker::didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    // Takes away the table's own highlight; the checkmark alone marks the choice.
    table.deselectRowAtIndexPath(indexPath, false);
    selectRow(indexPath.row);
}

}  // namespace platform
