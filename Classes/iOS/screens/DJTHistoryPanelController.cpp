#include "Classes/iOS/screens/DJTHistoryPanelController.h"

#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTPanelLook.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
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
    if (const Ref<QBHistoryController> history = QBHistoryController::sharedInstance())
        _sessions = history->observe(QBHistoryController::kSessions.name(), platform::Observe::none, [this](const platform::Change&) {
            if (isViewLoaded()) tableView()->reloadData();
        });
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
    const auto index = static_cast<std::size_t>(row + (_hidingCurrentSession ? 1 : 0));
    return index < history->countOfSessions() ? history->objectInSessionsAtIndex(index) : nullptr;
}

void DJTHistoryPanelController::viewDidLoad()
{
    setTitle(DJTPanelLook::localized(_hideCurrentSession ? "Previous Sessions" : "History"));
    tableView()->setBackgroundColor(DJTPanelLook::backgroundColor());
}

void DJTHistoryPanelController::viewWillAppear(bool /*animated*/)
{
    tableView()->reloadData();
    const platform::Size size{320.0, std::max(176.0, tableView()->contentHeight())};
    setPreferredContentSize(size);
}

std::int64_t DJTHistoryPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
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
