/*
 * Shows the sources as a table and reports the picked one to the delegate. Items come in through
 * setItems, best before the view loads, since viewDidLoad sizes the popover from their count. Both
 * setItems and applyTheme reload the table, and cellForRowAtIndexPath then fills the rows from the
 * items and the current theme.
 */
#include "Pellucor/screens/VQPellucorSourceSwitchViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQPellucorSourceSwitchCell.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"

const platform::ClassInfo& VQPellucorSourceSwitchViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQPellucorSourceSwitchViewController>(
        "VQPellucorSourceSwitchViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQPellucorSourceSwitchViewController);

void VQPellucorSourceSwitchViewController::setItems(std::vector<platform::Ref<VQPellucorSourceSwitchItem>> items)
{
    _items = std::move(items);
    // Before the view loads, storing the items is enough, as viewDidLoad reloads the table through
    // applyTheme.
    if (isViewLoaded()) tableView()->reloadData();
}

void VQPellucorSourceSwitchViewController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    setTitle(platform::LocalizedStrings::main().localizedString("Choose Library"));
    tableView()->setRowHeight(kRowHeight);
    applyTheme();
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { applyTheme(); });
    // Three sources give 60 * 3 - 1 = 179 points. The size is worked out once here, so items set
    // later change the rows but not this height.
    setPreferredContentSize({kWidth, kRowHeight * static_cast<double>(_items.size()) - 1.0});
}

void VQPellucorSourceSwitchViewController::applyTheme()
{
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const platform::Ref<platform::Color> ground = theme ? theme->popoverBackgroundColor() : nullptr) {
        view()->setBackgroundColor(ground);
        tableView()->setBackgroundColor(ground);
    }
    // Runs even without a theme or a ground colour, since rows take their colours only when they
    // are asked for again.
    tableView()->reloadData();
}

std::int64_t VQPellucorSourceSwitchViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(_items.size());
}

platform::Ref<platform::TableViewCell> VQPellucorSourceSwitchViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                                  const platform::IndexPath& indexPath)
{
    platform::Ref<VQPellucorSourceSwitchCell> cell = platform::dynamicRefCast<VQPellucorSourceSwitchCell>(table.dequeueReusableCellWithIdentifier("cell"));
    if (!cell) cell = platform::make<VQPellucorSourceSwitchCell>("cell");
    // The colours of the theme now: a reused row may come from before a theme change.
    if (const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme()) cell->applyTheme(*theme);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge unsigned number, so this one test catches both ends; the
    // row then goes back without new content.
    if (row >= _items.size()) return cell;
    const platform::Ref<VQPellucorSourceSwitchItem>& item = _items[row];
    cell->textLabel()->setText(item->name());
    cell->imageView()->setImage(item->image());
    cell->setAccessoryType(item->isCurrentSource() ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    return cell;
}

void VQPellucorSourceSwitchViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < _items.size() && _delegate) _delegate->librarySourceSwitchViewControllerItemWasSelected(*this, _items[row]);
}

void VQPellucorSourceSwitchViewController::cancel()
{
    // Without a presenter this does nothing.
    if (const platform::Ref<platform::ViewController> presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
