/*
 * Lists the history's sets as table rows and keeps rows, edit button and history in step. Each
 * count of the rows also records in _hidingCurrentSession whether the current set is left out, and
 * the row lookups, deletions and change handling shift by that record. Deleting a row only changes
 * the history; the observation started in the constructor then brings the change back to the
 * table. Editing can be switched by the bar button, and it ends when the panel goes away or the
 * last row does.
 */
#include "Classes/iOS/screens/DJTHistoryPanelController.h"

#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTPanelLook.h"

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TableView.h"

using platform::Ref;

const platform::ClassInfo& DJTHistoryPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTHistoryPanelController>(
        "DJTHistoryPanelController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTHistoryPanelController);

DJTHistoryPanelController::DJTHistoryPanelController()
{
    // Asks for no old or new values, because sessionsDidChange works from the kind and the indexes
    // of the change alone.
    if (const Ref<QBHistoryController> history = QBHistoryController::sharedInstance())
        _sessions = history->observe(QBHistoryController::kSessions.name(), platform::Observe::none,
                                     [this](const platform::Change& change) { sessionsDidChange(change); });
}

DJTHistoryPanelController::~DJTHistoryPanelController() = default;

bool DJTHistoryPanelController::currentSessionHidden() const
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    return _hideCurrentSession && history && history->currentSession();
}

Ref<platform::Object> DJTHistoryPanelController::sessionForRow(std::int64_t row)
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    if (!history || row < 0) return nullptr;
    // The current set has index 0, so while it is left out row 0 means index 1 and row 2 means
    // index 3. The flag is the one from the last row count, which keeps the lookup matched to the
    // rows the table was told about.
    const auto index = static_cast<std::size_t>(row + (_hidingCurrentSession ? 1 : 0));
    return index < history->countOfSessions() ? history->objectInSessionsAtIndex(index) : nullptr;
}

Ref<platform::EditableTableView> DJTHistoryPanelController::editableTable()
{
    return platform::dynamicRefCast<platform::EditableTableView>(tableView());
}

void DJTHistoryPanelController::viewDidLoad()
{
    setTitle(DJTPanelLook::localized(_hideCurrentSession ? "Previous Sessions" : "History"));
    tableView()->setBackgroundColor(DJTPanelLook::backgroundColor());
    updateNavigationButtons();
}

void DJTHistoryPanelController::viewWillAppear(bool /*animated*/)
{
    tableView()->reloadData();
    updateNavigationButtons();
    // The height is read after the reload so that it fits the present rows; a short list still
    // gets 176 points.
    const platform::Size size{320.0, std::max(176.0, tableView()->contentHeight())};
    setPreferredContentSize(size);
}

void DJTHistoryPanelController::viewWillDisappear(bool animated)
{
    setEditing(false, animated);
}

void DJTHistoryPanelController::setEditing(bool editing, bool animated)
{
    // Leaving here when nothing changes lets viewWillDisappear and sessionsDidChange switch
    // editing off without asking whether it was on.
    if (_editing == editing) return;
    _editing = editing;
    if (isViewLoaded())
        if (const auto table = editableTable()) table->setEditing(editing, animated);
    updateNavigationButtons();
}

void DJTHistoryPanelController::edit() { setEditing(!_editing, true); }

void DJTHistoryPanelController::updateNavigationButtons()
{
    // The view is checked first because the count needs a table. Calling numberOfRowsInSection
    // here also refreshes _hidingCurrentSession.
    const bool hasRows = isViewLoaded() && numberOfRowsInSection(*tableView(), 0) > 0;
    navigationItem()->setRightBarButtonItem(
        hasRows ? platform::make<platform::BarButtonItem>(DJTPanelLook::localized(_editing ? "Done" : "Edit"),
                                                          _editing ? platform::BarButtonItem::Style::done : platform::BarButtonItem::Style::plain, this,
                                                          std::string(kEditAction))
                : nullptr);
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

bool DJTHistoryPanelController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kEditAction || platform::TableViewController::canPerformAction(action, sender);
}

void DJTHistoryPanelController::performAction(std::string_view action, platform::Object* sender)
{
    if (action != kEditAction) return platform::TableViewController::performAction(action, sender);
    edit();
}

void DJTHistoryPanelController::sessionsDidChange(const platform::Change& change)
{
    if (!isViewLoaded()) return;
    // Sets are told by their places in the history; the rows stand one up while the current
    // set is left out, and a change of the current set itself shows the list anew.
    const bool hidden = _hidingCurrentSession;
    // The flag read above still describes the rows on screen; the row count made during the update
    // may change it. With the current set left out, a change at index 3 concerns row 2.
    std::vector<std::int64_t> rows;
    bool whole = false;
    for (const std::size_t index : change.indexes) {
        // Index 0 would become row -1 here, so it asks for a full reload and the collected rows go
        // unused.
        if (hidden && index == 0) whole = true;
        rows.push_back(static_cast<std::int64_t>(index) - (hidden ? 1 : 0));
    }
    const Ref<platform::TableView> table = tableView();
    if (whole) table->reloadData();
    else platform::TableRowAnimation::applyChange(*table, 0, change.kind, rows);
    // Once the last row has gone, editing ends, so the next set to arrive is not met by a list
    // still in editing mode. The button is updated separately, since setEditing returns early when
    // editing was already off.
    if (numberOfRowsInSection(*table, 0) == 0) setEditing(false, true);
    updateNavigationButtons();
}

std::int64_t DJTHistoryPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    // Recorded on each count, before any return, because sessionForRow and the deletion turn rows
    // into indexes with it. Counting without this step would leave them one set off after the
    // current set appears or goes.
    _hidingCurrentSession = currentSessionHidden();
    if (!history) return 0;
    const auto count = static_cast<std::int64_t>(history->countOfSessions());
    return std::max<std::int64_t>(0, count - (_hidingCurrentSession ? 1 : 0));
}

Ref<platform::TableViewCell> DJTHistoryPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
    }
    const auto* session = dynamic_cast<QBHistorySession*>(sessionForRow(indexPath.row).get());
    // A row without a session gets an empty text, which also clears what a reused cell showed
    // before.
    cell->textLabel()->setText(session ? session->name() : std::string());
    return cell;
}

void DJTHistoryPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const Ref<platform::Object> session = sessionForRow(indexPath.row);
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!session || !navigation) return;
    navigation->pushViewController(platform::make<DJTHistorySessionPanelController>(session), true);
}

void DJTHistoryPanelController::commitDeleteForRowAtIndexPath(platform::TableView& /*table*/, const platform::IndexPath& indexPath)
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    if (!history || indexPath.row < 0) return;
    // Uses the same shift as sessionForRow: row 0 deletes index 1 while the current set is left
    // out. The table is not touched here, as sessionsDidChange takes the row away when the history
    // reports the removal; doing both would remove it twice.
    const auto index = static_cast<std::size_t>(indexPath.row + (_hidingCurrentSession ? 1 : 0));
    if (index < history->countOfSessions()) history->removeObjectFromSessionsAtIndex(index);
}
