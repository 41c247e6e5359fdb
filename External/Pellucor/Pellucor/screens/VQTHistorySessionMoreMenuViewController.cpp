/*
 * Lists action titles as table rows and reports the chosen one by its text. A tap goes through
 * didSelectRowAtIndexPath to choose(), which can also be called directly, so both ways end in the
 * same handler call. The titles are fixed at construction and set the row count and the popover's
 * size.
 */
#include "Pellucor/screens/VQTHistorySessionMoreMenuViewController.h"

#include "Platform/UI/Label.h"

#include <algorithm>

const platform::ClassInfo& VQTHistorySessionMoreMenuViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTHistorySessionMoreMenuViewController>(
        "VQTHistorySessionMoreMenuViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySessionMoreMenuViewController);

VQTHistorySessionMoreMenuViewController::VQTHistorySessionMoreMenuViewController(std::vector<std::string> titles,
                                                                                 std::function<void(const std::string&)> onChoice)
    : _titles(std::move(titles)), _onChoice(std::move(onChoice))
{
    // Three titles ask for 250 by 131 points: 3 × 44 − 1.
    setPreferredContentSize({kWidth, kRowHeight * static_cast<double>(_titles.size()) - 1.0});
}

void VQTHistorySessionMoreMenuViewController::choose(const std::string& title)
{
    if (std::find(_titles.begin(), _titles.end(), title) == _titles.end()) return;
    // The handler may close the popover and so release this menu: it runs on a copy.
    const std::function<void(const std::string&)> onChoice = _onChoice;
    // A default-built menu has no handler, and calling an empty std::function would throw.
    if (onChoice) onChoice(title);
}

void VQTHistorySessionMoreMenuViewController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    tableView()->setRowHeight(kRowHeight);
    tableView()->reloadData();
}

std::int64_t VQTHistorySessionMoreMenuViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(_titles.size());
}

platform::Ref<platform::TableViewCell> VQTHistorySessionMoreMenuViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                                     const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("action");
    if (!cell) cell = platform::make<platform::TableViewCell>("action");
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The text is set for a new and a reused cell alike, so no earlier title stays; a row out of
    // range shows an empty one.
    cell->textLabel()->setText(row < _titles.size() ? _titles[row] : std::string());
    return cell;
}

void VQTHistorySessionMoreMenuViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // The row is deselected before the choice, since the handler may close the popover this table
    // is in.
    table.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < _titles.size()) choose(_titles[row]);
}
