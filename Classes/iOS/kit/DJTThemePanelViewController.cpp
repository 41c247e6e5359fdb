/*
 * Fills a table with the skins held by the shared DJTThemeManager and turns a tap into a change of
 * skin. Rows and checkmark are worked out from the manager on each request, with no copy kept
 * here, so a row number is also the index into themes(). A tap first edits the checkmarks of cells
 * the table already has, then leaves setTheme to the main loop.
 */
#include "Classes/iOS/kit/DJTThemePanelViewController.h"

#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"

#include <algorithm>

const platform::ClassInfo& DJTThemePanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemePanelViewController>(
        "DJTThemePanelViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTThemePanelViewController);

DJTThemePanelViewController::DJTThemePanelViewController()
{
    setTitle(platform::LocalizedStrings::main().localizedString("Skin"));
}

std::int64_t DJTThemePanelViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(DJTThemeManager::sharedManager().themes().size());
}

platform::Ref<platform::TableViewCell> DJTThemePanelViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                         const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    DJTThemeManager& manager = DJTThemeManager::sharedManager();
    const auto& themes = manager.themes();
    // A row outside the list, such as row 3 of 3 themes, returns the cell as it is, since indexing
    // the vector there would be undefined.
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(themes.size())) return cell;
    const platform::Ref<DJTTheme> theme = themes[static_cast<std::size_t>(indexPath.row)];
    if (const auto name = theme->attributedName()) cell->textLabel()->setAttributedText(name);
    else cell->textLabel()->setText(theme->name());
    cell->imageView()->setImage(platform::Image::named(theme->iconName()));
    // Set in both cases, because a reused cell may still carry the checkmark of the row it showed
    // before.
    cell->setAccessoryType(theme == manager.theme() ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    return cell;
}

void DJTThemePanelViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    DJTThemeManager& manager = DJTThemeManager::sharedManager();
    const auto& themes = manager.themes();
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(themes.size())) return;
    // Has to run while manager.theme() is still the old skin; end() means that skin is not in the
    // list, so no row loses a mark.
    const auto current = std::find(themes.begin(), themes.end(), manager.theme());
    if (current != themes.end()) {
        if (const auto cell = table.cellForRowAtIndexPath({0, current - themes.begin()}))
            cell->setAccessoryType(platform::CellAccessory::none);
    }
    // Comes after the clearing above, so tapping the current row takes its mark off and puts it
    // back.
    if (const auto cell = table.cellForRowAtIndexPath(indexPath)) cell->setAccessoryType(platform::CellAccessory::checkmark);
    const platform::Ref<DJTTheme> chosen = themes[static_cast<std::size_t>(indexPath.row)];
    platform::RunLoop::main().performAfterDelay<DJTThemePanelViewController>(
        *this, platform::Duration::zero(), [chosen](DJTThemePanelViewController&) { DJTThemeManager::sharedManager().setTheme(chosen); });
}
