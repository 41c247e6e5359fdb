/*
 * Holds the chosen source list for a table picker and gives its subclasses shared helpers. The
 * constructor and setSelection store the identifier and the grouping type together, so the two
 * stay in step. Neither the delegate nor the table is told of a new selection here.
 */
#include "Classes/iOS/screens/DJTMediaCollectionPickerController.h"

#include "Platform/Foundation/LocalizedStrings.h"

#include <algorithm>

const platform::ClassInfo& DJTMediaCollectionPickerController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMediaCollectionPickerController>(
        "DJTMediaCollectionPickerController", platform::TableViewController::staticClassInfo());
    return info;
}

DJTMediaCollectionPickerController::DJTMediaCollectionPickerController(DJTMediaCollectionPickerControllerDelegate* delegate,
                                                                       platform::Value selectedCollectionID,
                                                                       std::int32_t groupingType)
    : _delegate(delegate), _selectedCollectionID(std::move(selectedCollectionID)), _selectedGroupingType(groupingType)
{
}

std::string DJTMediaCollectionPickerController::localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

void DJTMediaCollectionPickerController::viewDidLoad()
{
    setTitle(localized("Source"));
}

void DJTMediaCollectionPickerController::setSelection(platform::Value identifier, std::int32_t groupingType)
{
    _selectedCollectionID = std::move(identifier);
    _selectedGroupingType = groupingType;
}

void DJTMediaCollectionPickerController::scrollRowToMiddle(std::int64_t row)
{
    platform::TableView& table = *tableView();
    const platform::Rect rect = table.rectForRowAtIndexPath({0, row});
    // A table shorter than its bounds gives 0 here, which keeps the clamp's upper limit from
    // falling below its lower one.
    const double highest = std::max(0.0, table.contentHeight() - table.bounds().height);
    // A 44-point row at y 1000 in a 480-point table scrolls to 1000 - 218 = 782 if the content is
    // long enough; row 0 at y 0 would give -218 and is held at 0.
    table.setContentOffset(std::clamp(rect.y - (table.bounds().height - rect.height) / 2.0, 0.0, highest));
}
