/*
 * Fills a table with the library's items of the wanted media types and passes the user's choice to
 * a delegate. Loading the view builds the hidden empty note, then reads the library into `_items`
 * and sets up the bar buttons. Rows, cells and picks all index into `_items`, and `_picked` holds
 * row numbers, so both are reset together. Taps and the bar's action strings end in done() or
 * cancel(), which call the delegate if it still exists.
 */
#include "Platform/Media/MediaPickerController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableViewCell.h"

#include <algorithm>

namespace platform {

const ClassInfo& MediaPickerController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaPickerController>("MediaPickerController", TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(MediaPickerController);

void MediaPickerController::loadView()
{
    TableViewController::loadView();
    auto note = make<Label>();
    note->setText(LocalizedStrings::main().localizedString("No songs in the music folder"));
    note->setTextAlignment(TextAlignment::center);
    note->setTextColor(Color::white(0.5));
    note->setFrame({0, 40, view()->bounds().width, 44});
    note->setHidden(true);
    _emptyNote = note;
    tableView()->addSubview(note);
}

void MediaPickerController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(LocalizedStrings::main().localizedString("Songs"));
    readLibrary();
    updateBarItems();
}

void MediaPickerController::readLibrary()
{
    // Picks are row numbers, so they would point at other items once the list is rebuilt.
    _items.clear();
    _picked.clear();
    const Ref<MediaLibrary> library = _library ? _library : MediaLibrary::defaultMediaLibrary();
    // contents() waits for the library's first load. With no library or no contents the list stays
    // empty and the note shows. An item stays when it shares a bit with the mask: type 0x0100
    // passes a mask of 0xFF00.
    if (const auto contents = library ? library->contents() : nullptr)
        for (const Ref<MediaItem>& item : contents->items)
            if (item && (item->mediaType() & _mediaTypes) != 0) _items.push_back(item);
    // Stable, so items with equal titles keep the library's order.
    std::stable_sort(_items.begin(), _items.end(), [](const Ref<MediaItem>& a, const Ref<MediaItem>& b) { return a->title() < b->title(); });
    if (_emptyNote) {
        _emptyNote->setFrame({0, 40, view()->bounds().width, 44});
        _emptyNote->setHidden(!_items.empty());
    }
    tableView()->reloadData();
}

void MediaPickerController::updateBarItems()
{
    const LocalizedStrings& strings = LocalizedStrings::main();
    NavigationItem::Items left{make<BarButtonItem>(strings.localizedString("Cancel"), BarButtonItem::Style::plain, this, "cancel:")};
    NavigationItem::Items right;
    // Without multiple picking a tap already finishes the choice, so no "Done" is offered.
    if (_multiple) right.push_back(make<BarButtonItem>(strings.localizedString("Done"), BarButtonItem::Style::done, this, "done:"));
    navigationItem()->setLeftBarButtonItems(std::move(left));
    navigationItem()->setRightBarButtonItems(std::move(right));
    if (const Ref<NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

std::int64_t MediaPickerController::numberOfRowsInSection(TableView&, std::int64_t) { return static_cast<std::int64_t>(_items.size()); }

Ref<TableViewCell> MediaPickerController::cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::subtitle, kCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= _items.size()) return cell;
    cell->textLabel()->setText(_items[row]->title());
    cell->detailTextLabel()->setText(_items[row]->artist());
    // Set both ways, because a reused cell may still show another row's checkmark.
    cell->setAccessoryType(isRowPicked(indexPath.row) ? CellAccessory::checkmark : CellAccessory::none);
    return cell;
}

void MediaPickerController::didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // Only rows inside `_items` get into `_picked`; done() relies on this when it indexes without
    // a check.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= _items.size()) return;
    if (!_multiple) {
        _picked = {indexPath.row};
        done();
        return;
    }
    // erase() returns 1 for a marked row, which unmarks it, and 0 for an unmarked one, which is
    // then inserted.
    if (!_picked.erase(indexPath.row)) _picked.insert(indexPath.row);
    // When the table returns no cell, the mark is set later, as cellForRowAtIndexPath() reads
    // `_picked`.
    if (const Ref<TableViewCell> cell = table.cellForRowAtIndexPath(indexPath))
        cell->setAccessoryType(isRowPicked(indexPath.row) ? CellAccessory::checkmark : CellAccessory::none);
}

void MediaPickerController::done()
{
    MediaItemArray picked;
    // The set iterates in ascending order, so tapping row 5 and then row 2 hands over 2 before 5.
    for (const std::int64_t row : _picked) picked.push_back(_items[static_cast<std::size_t>(row)]);
    // Keeps the picker alive through the call, even if the delegate drops its last other
    // reference.
    const Ref<MediaPickerController> keep = retained(this);
    if (const auto delegate = _delegate.lock()) delegate->mediaPickerDidPickMediaItems(*this, picked);
}

void MediaPickerController::cancel()
{
    const Ref<MediaPickerController> keep = retained(this);
    if (const auto delegate = _delegate.lock()) delegate->mediaPickerDidCancel(*this);
}

bool MediaPickerController::canPerformAction(std::string_view action, Object* sender) const
{
    return action == "done:" || action == "cancel:" || TableViewController::canPerformAction(action, sender);
}

void MediaPickerController::performAction(std::string_view action, Object* sender)
{
    if (action == "done:") done();
    else if (action == "cancel:") cancel();
    else TableViewController::performAction(action, sender);
}

}  // namespace platform
