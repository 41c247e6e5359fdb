#include "Pellucor/screens/VQPellucorSourceSwitchViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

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
    if (isViewLoaded()) tableView()->reloadData();
}

void VQPellucorSourceSwitchViewController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    setTitle(platform::LocalizedStrings::main().localizedString("Choose Library"));
    tableView()->setRowHeight(kRowHeight);
    tableView()->reloadData();
    setPreferredContentSize({kWidth, kRowHeight * static_cast<double>(_items.size()) - 1.0});
}

std::int64_t VQPellucorSourceSwitchViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(_items.size());
}

platform::Ref<platform::TableViewCell> VQPellucorSourceSwitchViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                                  const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = platform::make<platform::TableViewCell>("cell");
        // A pressed row in the theme's blue, its text white.
        auto pressed = platform::make<platform::View>();
        const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        pressed->setBackgroundColor(theme ? theme->blueTintColor() : platform::Color::rgb(0.0, 0.48, 1.0));
        cell->setSelectedBackgroundView(pressed);
        cell->textLabel()->setFont(platform::Font::boldSystemFont(17.0));
        cell->textLabel()->setHighlightedTextColor(platform::Color::whiteColor());
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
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
    if (const platform::Ref<platform::ViewController> presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
