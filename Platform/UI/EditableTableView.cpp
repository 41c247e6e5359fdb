/*
 * Adds deleting, swiping and dragging of rows to a table by stepping in before the base class at
 * two points: layout and touches. The base places the cells, then the controls and the Delete
 * button are fitted to them. A touch is sorted at its start and first moves into a grip drag, a
 * press that only puts a button away, a sideways swipe or a plain table touch, and flags carry
 * that choice to the later touch methods. `_deleteRow` (button offered) and `_swipeRow` (row
 * edited alone) are separate states that may hold together or apart. The data source decides what
 * is allowed and changes the items.
 */
#include "Platform/UI/EditableTableView.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& EditableTableView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<EditableTableView>("EditableTableView", TableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(EditableTableView);

// At most one button exists: the old one goes first, even when the new row is then refused.
// `_swipeRow` is left alone, so the round button can offer Delete without beginning a swipe's
// editing.
void EditableTableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath)
{
    removeDeleteButton();
    if (_editing == nullptr || !isInRange(indexPath) || !_editing->canEditRowAtIndexPath(*this, indexPath)) return;
    _deleteRow = indexPath;
    auto button = make<Button>();
    button->setBackgroundColor(Color::rgb(1.0, 0.23, 0.19));
    button->setTitle(std::string("Delete"), ControlState::normal);
    button->setTitleColor(Color::whiteColor(), ControlState::normal);
    button->addTarget(*this, [](Object& table, Control&, Event*) { static_cast<EditableTableView&>(table).commitDelete(); },
                      ControlEvent::touchUpInside);
    _deleteButton = button;
    addSubview(_deleteButton);
    placeDeleteButton();
    setNeedsLayout();
}

// Ends both states. Without a swipe the second call returns at once and the data source hears
// nothing.
void EditableTableView::hideDeleteConfirmation()
{
    removeDeleteButton();
    endSwipeEditing();
}

void EditableTableView::removeDeleteButton()
{
    if (_deleteButton) _deleteButton->removeFromSuperview();
    _deleteButton = nullptr;
    _deleteRow.reset();
    setNeedsLayout();
}

void EditableTableView::beginSwipeEditing(const IndexPath& indexPath)
{
    // Two permissions apply: this one lets the row be edited alone, while the call below asks
    // again whether it may be deleted. A row can thus be swipe-edited with no Delete button.
    if (_editing == nullptr || !isInRange(indexPath) || !_editing->canSwipeToEditRowAtIndexPath(*this, indexPath)) return;
    showDeleteConfirmationForRowAtIndexPath(indexPath);
    // Set before the data source is told, so if it turns editing mode on from that callback,
    // `setEditing` finds the swiped row and keeps its button.
    _swipeRow = indexPath;
    // The callback may drop the last outside reference to the table; this one keeps it alive until
    // the call returns.
    const Ref<EditableTableView> keep = retained(this);
    _editing->willBeginEditingRowAtIndexPath(*this, indexPath);
}

void EditableTableView::endSwipeEditing()
{
    if (!_swipeRow) return;
    const IndexPath row = *_swipeRow;
    // Cleared before the callback, so a nested call, say through `setEditing(false)`, stops at the
    // check above and the end is reported once. The row is copied first because this empties it.
    _swipeRow.reset();
    removeDeleteButton();
    const Ref<EditableTableView> keep = retained(this);
    if (_editing != nullptr) _editing->didEndEditingRowAtIndexPath(*this, row);
}

void EditableTableView::layoutSubviews()
{
    // The order matters: the controls are measured from the cell frames, and the Delete button
    // comes last so that it lies in front of them.
    TableView::layoutSubviews();
    placeEditingControls();
    placeDeleteButton();
}

void EditableTableView::setEditing(bool editing, bool /*animated*/)
{
    // A list may enter editing mode as a swipe begins editing one row: that row stays
    // swiped. Leaving editing mode ends it.
    if (!editing) hideDeleteConfirmation();
    else if (!_swipeRow) removeDeleteButton();
    // The lines above run even when the mode stays the same, so switching editing off in a table
    // already out of it still ends a swipe.
    if (_isEditing == editing) return;
    _isEditing = editing;
    // A drag under way is dropped without a move being reported.
    _movingRow.reset();
    if (!editing) {
        for (auto& [row, controls] : _editingControls) {
            if (controls.remove) controls.remove->removeFromSuperview();
            if (controls.grip) controls.grip->removeFromSuperview();
        }
        _editingControls.clear();
    }
    // The cells take their whole width again, or make room for the controls.
    reloadData();
    setNeedsLayout();
    layoutIfNeeded();
}

Ref<View> EditableTableView::deleteControlForRow(const IndexPath& indexPath) const
{
    const auto found = _editingControls.find(indexPath);
    return found == _editingControls.end() ? nullptr : found->second.remove;
}

Ref<View> EditableTableView::reorderControlForRow(const IndexPath& indexPath) const
{
    const auto found = _editingControls.find(indexPath);
    return found == _editingControls.end() ? nullptr : found->second.grip;
}

namespace {

// The round button on a ground of the row's width and height, which covers the room the
// cell leaves at its left.
Ref<View> makeDeleteControl(EditableTableView& table, const IndexPath& row)
{
    // The badge's height here is provisional: `placeEditingControls` centres it once the row's
    // height is known, and finds it as the ground's first subview.
    auto ground = make<View>();
    auto badge = make<Button>(Rect{8, 0, 22, 22});
    badge->setBackgroundColor(Color::rgb(1.0, 0.23, 0.19));
    badge->layer()->setCornerRadius(11.0);
    auto bar = make<View>(Rect{5, 10, 12, 2});
    bar->setBackgroundColor(Color::whiteColor());
    // Lets a tap on the bar reach the badge beneath it.
    bar->setUserInteractionEnabled(false);
    badge->addSubview(bar);
    // The row is captured by value, so the control serves only the index path it was made for;
    // `_editingControls` reuses it under that same key.
    badge->addTarget(table, [row](Object& owner, Control&, Event*) { static_cast<EditableTableView&>(owner).showDeleteConfirmationForRowAtIndexPath(row); },
                     ControlEvent::touchUpInside);
    ground->addSubview(badge);
    return ground;
}

Ref<View> makeGrip()
{
    auto grip = make<View>();
    for (int line = 0; line < 3; ++line) {
        // The bars start at 15, 21 and 27 points from the grip's top.
        auto bar = make<View>(Rect{9, 15.0 + 6.0 * line, 18, 1.5});
        bar->setBackgroundColor(Color::white(0.62));
        bar->setUserInteractionEnabled(false);
        grip->addSubview(bar);
    }
    // The table takes the grip's touches: dragging it moves the row.
    grip->setUserInteractionEnabled(false);
    return grip;
}

}  // namespace

// The two bits are independent and may be set together. `removable` counts only in editing mode,
// and an empty `_deleteRow` matches no row.
CellStateMask EditableTableView::stateOfRow(const IndexPath& indexPath, bool removable) const
{
    CellStateMask state = CellStateMask::defaultMask;
    if (_isEditing && removable) state = state | CellStateMask::showingEditControl;
    if (_deleteRow == indexPath) state = state | CellStateMask::showingDeleteConfirmation;
    return state;
}

void EditableTableView::placeEditingControls()
{
    // Also taken in editing mode without a data source, as there is nobody to ask which controls a
    // row may have.
    if (!_isEditing || _editing == nullptr) {
        // Out of editing mode a row shows at most the Delete button of a swipe.
        for (const IndexPath& row : indexPathsForVisibleRows()) {
            if (const Ref<TableViewCell> cell = cellForRowAtIndexPath(row))
                cell->transitionToState(_isEditing, CellEditingStyle::none, stateOfRow(row, false), {});
        }
        return;
    }
    // Controls of rows still visible move from `_editingControls` into this map. Whatever stays
    // behind belongs to rows no longer shown, and is taken off the table after the loop.
    std::map<IndexPath, EditingControls> shown;
    for (const IndexPath& row : indexPathsForVisibleRows()) {
        const Ref<TableViewCell> cell = cellForRowAtIndexPath(row);
        if (!cell) continue;
        EditingControls controls;
        if (auto old = _editingControls.find(row); old != _editingControls.end()) {
            controls = old->second;
            _editingControls.erase(old);
        }
        // Asked again at each layout, so a changed answer adds or removes the control without a
        // reload.
        const bool removable = _editing->canEditRowAtIndexPath(*this, row);
        const bool movable = _editing->canMoveRowAtIndexPath(*this, row);
        if (removable && !controls.remove) {
            controls.remove = makeDeleteControl(*this, row);
            addSubview(controls.remove);
        } else if (!removable && controls.remove) {
            controls.remove->removeFromSuperview();
            controls.remove = nullptr;
        }
        if (movable && !controls.grip) {
            controls.grip = makeGrip();
            addSubview(controls.grip);
        } else if (!movable && controls.grip) {
            controls.grip->removeFromSuperview();
            controls.grip = nullptr;
        }
        // The margins come off the frame found here, so the base layout must have restored the
        // full width first, or each pass would narrow the cell further.
        Rect frame = cell->frame();
        // A dragged row keeps its index path; only its top follows the finger until the drop.
        if (_movingRow == row) frame.y = _movingTop;
        const double left = controls.remove ? kEditingControlWidth : 0.0;
        const double right = controls.grip ? kEditingControlWidth : 0.0;
        // The cell makes room for the controls beside it, told of the change around the move.
        cell->transitionToState(true, removable ? CellEditingStyle::remove : CellEditingStyle::none, stateOfRow(row, removable),
                                [&] { cell->setFrame({frame.x + left, frame.y, std::max(0.0, frame.width - left - right), frame.height}); });
        // The controls stand on the cell's ground, so the row looks whole.
        const Ref<Color> ground = cell->backgroundColor() ? cell->backgroundColor() : Color::whiteColor();
        if (controls.remove) {
            controls.remove->setFrame({frame.x, frame.y, kEditingControlWidth, frame.height - 0.5});
            controls.remove->setBackgroundColor(ground);
            // In a row 44 high the badge, 22 high, lands at y 11.
            if (!controls.remove->subviews().empty()) controls.remove->subviews().front()->setFrame({8.0, frame.height / 2.0 - 11.0, 22.0, 22.0});
            bringSubviewToFront(*controls.remove);
        }
        if (controls.grip) {
            controls.grip->setFrame({frame.maxX() - kEditingControlWidth, frame.y, kEditingControlWidth, frame.height - 0.5});
            controls.grip->setBackgroundColor(ground);
            bringSubviewToFront(*controls.grip);
        }
        if (_movingRow == row) bringSubviewToFront(*cell);
        shown.emplace(row, controls);
    }
    for (auto& [row, controls] : _editingControls) {
        if (controls.remove) controls.remove->removeFromSuperview();
        if (controls.grip) controls.grip->removeFromSuperview();
    }
    _editingControls = std::move(shown);
}

// Only `location.y` counts, in the table's own coordinates. `_movingRow` must be set.
void EditableTableView::endMove(Point location)
{
    const IndexPath from = *_movingRow;
    // Cleared before the layouts below, so the cell is placed by its index path again and not at
    // `_movingTop`.
    _movingRow.reset();
    const std::int64_t rows = numberOfRowsInSection(from.section);
    const Rect first = rectForRowAtIndexPath({from.section, 0});
    // Assumes rows of one height. With rows of 44 starting at 0, row 1 dragged to a top of 70 has
    // its centre at 92, and 92 / 44 rounds down to row 2.
    const auto place = static_cast<std::int64_t>(std::floor((location.y - first.y) / std::max(1.0, rowHeight())));
    // A drop past either end goes to the first or last row. The inner maximum keeps the bounds in
    // order if the section is empty.
    const IndexPath to{from.section, std::clamp<std::int64_t>(place, 0, std::max<std::int64_t>(0, rows - 1))};
    const Ref<EditableTableView> keep = retained(this);
    if (to != from && _editing != nullptr) _editing->moveRowAtIndexPath(*this, from, to);
    // Done even when the row did not change place, to bring the dragged cell home.
    reloadData();
    setNeedsLayout();
    layoutIfNeeded();
}

void EditableTableView::placeDeleteButton()
{
    if (!_deleteButton || !_deleteRow) return;
    if (!isInRange(*_deleteRow)) {
        // The row went: its button goes with it (a swipe's editing lasts to the next press,
        // rather than ending in the middle of a layout).
        removeDeleteButton();
        return;
    }
    const Rect row = rectForRowAtIndexPath(*_deleteRow);
    // The button covers the row's right end and does not narrow the cell: in a row 320 wide it
    // spans 238 to 320.
    _deleteButton->setFrame({row.maxX() - kDeleteButtonWidth, row.y, kDeleteButtonWidth, row.height - 1.0});
    bringSubviewToFront(*_deleteButton);
}

void EditableTableView::commitDelete()
{
    // Copied first, since hiding the button clears `_deleteRow`. After a swipe the data source
    // therefore hears that editing ended before it is asked to delete.
    const std::optional<IndexPath> row = _deleteRow;
    hideDeleteConfirmation();
    const Ref<EditableTableView> keep = retained(this);
    if (row && _editing != nullptr) _editing->commitDeleteForRowAtIndexPath(*this, *row);
}

void EditableTableView::touchesBegan(const TouchSet& touches, Event& event)
{
    _sideways = false;
    // Distances are measured in the window, so they do not shift as the table scrolls under the
    // finger; finding the row needs the table's own coordinates.
    _start = touches.front()->locationInWindow();
    const Point location = touches.front()->locationInView(this);
    _touchedRow = indexPathForRowAtPoint(location);
    // A press on a grip while editing picks its row up (a swipe's editing goes on), unless it
    // only puts an offered Delete button away; elsewhere the touch may scroll.
    const bool besideButton = _deleteRow && !_swipeRow;
    if (_isEditing && _touchedRow && !besideButton)
        if (const Ref<View> grip = reorderControlForRow(*_touchedRow); grip && grip->frame().contains(location)) {
            _movingRow = _touchedRow;
            _movingTop = rectForRowAtIndexPath(*_movingRow).y;
            return;
        }
    // A tap beside an offered Delete button, or anywhere while a swipe edits a row, only puts
    // that away.
    _swallowed = _deleteRow.has_value() || _swipeRow.has_value();
    if (_swallowed) {
        hideDeleteConfirmation();
        return;
    }
    TableView::touchesBegan(touches, event);
}

void EditableTableView::touchesMoved(const TouchSet& touches, Event& event)
{
    if (_movingRow) {
        // Measured from the start of the touch and added to the row's resting place, so steps do
        // not add up errors.
        const double dy = touches.front()->locationInWindow().y - _start.y;
        const Rect home = rectForRowAtIndexPath(*_movingRow);
        const double last = rectForRowAtIndexPath({_movingRow->section, numberOfRowsInSection(_movingRow->section) - 1}).y;
        const double top = rectForRowAtIndexPath({_movingRow->section, 0}).y;
        // The row stays within its section. With four rows of 44 starting at 0, row 1 pulled down
        // by 200 would reach 244 but stops at 132.
        _movingTop = std::clamp(home.y + dy, top, last);
        setNeedsLayout();
        layoutIfNeeded();
        return;
    }
    if (_isEditing) {
        TableView::touchesMoved(touches, event);
        return;
    }
    if (_swallowed || _sideways) return;
    const Point now = touches.front()->locationInWindow();
    const double dx = now.x - _start.x;
    const double dy = now.y - _start.y;
    // A drag that is mainly vertical, or starts off any row, stays with the table for scrolling.
    if (_touchedRow && std::abs(dx) >= kScrollThreshold && std::abs(dx) > std::abs(dy)) {
        // Sideways is no tap: the table lets the touch go.
        _sideways = true;
        // Calls the base version by name: this class's own override would clear the `_sideways`
        // flag just set.
        TableView::touchesCancelled(touches, event);
        return;
    }
    TableView::touchesMoved(touches, event);
}

void EditableTableView::touchesEnded(const TouchSet& touches, Event& event)
{
    if (_movingRow) {
        // Passes the dragged row's centre, so a row changes place once it is more than half way
        // over its neighbour.
        endMove({0.0, _movingTop + rowHeight() / 2.0});
        return;
    }
    if (_isEditing && !_swallowed) {
        // Rows are not chosen while editing.
        TableView::touchesCancelled(touches, event);
        return;
    }
    if (_swallowed) {
        _swallowed = false;
        return;
    }
    if (_sideways) {
        _sideways = false;
        const double dx = touches.front()->locationInWindow().x - _start.x;
        // Only the net distance at the end counts: 40 points left and 20 back leaves -20 and
        // offers nothing, while -30 is enough. A swipe to the right ends here with no effect.
        if (_touchedRow && dx <= -kSwipeToDeleteDistance) beginSwipeEditing(*_touchedRow);
        return;
    }
    TableView::touchesEnded(touches, event);
}

void EditableTableView::touchesCancelled(const TouchSet& touches, Event& event)
{
    if (_movingRow) {
        // Drops the drag without telling the data source; the next layout puts the cell back.
        _movingRow.reset();
        setNeedsLayout();
    }
    _sideways = false;
    _swallowed = false;
    TableView::touchesCancelled(touches, event);
}

}  // namespace platform
