/*
 * Shows the titles of one setting as rows and writes the picked value to the settings store. The
 * store holds the only record of the choice: cells compare against it for the check mark, and a
 * selection writes to it, reloads and then leaves the screen.
 */
#include "Platform/UI/SpecifierValuesViewController.h"

#include "Platform/UI/NavigationController.h"

namespace platform {

const ClassInfo& SpecifierValuesViewController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SpecifierValuesViewController>("SpecifierValuesViewController",
                                                                                TableViewController::staticClassInfo());
    return info;
}

// The store is kept as a plain pointer, so it must outlive this controller.
SpecifierValuesViewController::SpecifierValuesViewController(Ref<SettingsSpecifier> entry, Ref<SettingsReader> reader,
                                                             SettingsStore& store)
    : TableViewController(TableViewStyle::grouped), _entry(std::move(entry)), _reader(std::move(reader)), _store(&store)
{
    if (_entry && _reader) setTitle(_reader->localizedStringForKey(_entry->title()));
}

std::int64_t SpecifierValuesViewController::numberOfRowsInSection(TableView&, std::int64_t)
{
    if (!_entry) return 0;
    // Values and titles are paired by index, and one without a partner gets no row: three values
    // and two titles make two rows.
    return static_cast<std::int64_t>(std::min(_entry->values().size(), _entry->titles().size()));
}

Ref<TableViewCell> SpecifierValuesViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = make<TableViewCell>(CellStyle::defaultStyle, kCellIdentifier);
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(table, 0)) return cell;
    const auto row = static_cast<std::size_t>(indexPath.row);
    const std::string& title = _entry->titles()[row];
    cell->textLabel()->setText(_reader ? _reader->localizedStringForKey(title) : title);
    const bool chosen = settingValuesEqual(_entry->values()[row], _store->objectForKey(_entry->key()));
    // Set in both cases, since a reused cell may still carry the check mark of another row.
    cell->setAccessoryType(chosen ? CellAccessory::checkmark : CellAccessory::none);
    return cell;
}

void SpecifierValuesViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(table, 0)) return;
    // Stored before the reload, because the cells read the choice back from the store.
    _store->setValueForSpecifier(_entry->values()[static_cast<std::size_t>(indexPath.row)], *_entry);
    table.reloadData();
    if (const Ref<NavigationController> navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace platform
