#include "Platform/UI/EditableTableView.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Touch.h"

#include <cmath>

namespace platform {

const ClassInfo& EditableTableView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<EditableTableView>("EditableTableView", TableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(EditableTableView);

bool EditableTableView::isInRange(const IndexPath& indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row < numberOfRowsInSection(indexPath.section);
}

void EditableTableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool /*animated*/)
{
    if (!isInRange(indexPath)) return;
    const Rect row = rectForRowAtIndexPath(indexPath);
    const double height = bounds().height;
    switch (position) {
    case TableViewScrollPosition::top: setContentOffset(row.y); break;
    case TableViewScrollPosition::middle: setContentOffset(row.midY() - height / 2.0); break;
    case TableViewScrollPosition::bottom: setContentOffset(row.maxY() - height); break;
    case TableViewScrollPosition::none:
        if (row.y < contentOffset()) setContentOffset(row.y);
        else if (row.maxY() > contentOffset() + height) setContentOffset(row.maxY() - height);
        break;
    }
    layoutIfNeeded();
}

void EditableTableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position)
{
    TableView::selectRowAtIndexPath(indexPath, animated);
    scrollToRowAtIndexPath(indexPath, position, animated);
}

void EditableTableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath)
{
    hideDeleteConfirmation();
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
}

void EditableTableView::hideDeleteConfirmation()
{
    if (_deleteButton) _deleteButton->removeFromSuperview();
    _deleteButton = nullptr;
    _deleteRow.reset();
}

void EditableTableView::layoutSubviews()
{
    TableView::layoutSubviews();
    placeDeleteButton();
}

void EditableTableView::placeDeleteButton()
{
    if (!_deleteButton || !_deleteRow) return;
    if (!isInRange(*_deleteRow)) {
        hideDeleteConfirmation();
        return;
    }
    const Rect row = rectForRowAtIndexPath(*_deleteRow);
    _deleteButton->setFrame({row.maxX() - kDeleteButtonWidth, row.y, kDeleteButtonWidth, row.height - 1.0});
    bringSubviewToFront(*_deleteButton);
}

void EditableTableView::commitDelete()
{
    const std::optional<IndexPath> row = _deleteRow;
    hideDeleteConfirmation();
    const Ref<EditableTableView> keep = retained(this);
    if (row && _editing != nullptr) _editing->commitDeleteForRowAtIndexPath(*this, *row);
}

void EditableTableView::touchesBegan(const TouchSet& touches, Event& event)
{
    _sideways = false;
    // A tap beside an offered Delete button only puts it away.
    _swallowed = _deleteRow.has_value();
    if (_swallowed) {
        hideDeleteConfirmation();
        return;
    }
    _start = touches.front()->locationInWindow();
    _touchedRow = indexPathForRowAtPoint(touches.front()->locationInView(this));
    TableView::touchesBegan(touches, event);
}

void EditableTableView::touchesMoved(const TouchSet& touches, Event& event)
{
    if (_swallowed || _sideways) return;
    const Point now = touches.front()->locationInWindow();
    const double dx = now.x - _start.x;
    const double dy = now.y - _start.y;
    if (_touchedRow && std::abs(dx) >= kScrollThreshold && std::abs(dx) > std::abs(dy)) {
        // Sideways is no tap: the table lets the touch go.
        _sideways = true;
        TableView::touchesCancelled(touches, event);
        return;
    }
    TableView::touchesMoved(touches, event);
}

void EditableTableView::touchesEnded(const TouchSet& touches, Event& event)
{
    if (_swallowed) {
        _swallowed = false;
        return;
    }
    if (_sideways) {
        _sideways = false;
        const double dx = touches.front()->locationInWindow().x - _start.x;
        if (_touchedRow && dx <= -kSwipeToDeleteDistance) showDeleteConfirmationForRowAtIndexPath(*_touchedRow);
        return;
    }
    TableView::touchesEnded(touches, event);
}

void EditableTableView::touchesCancelled(const TouchSet& touches, Event& event)
{
    _sideways = false;
    _swallowed = false;
    TableView::touchesCancelled(touches, event);
}

}  // namespace platform
