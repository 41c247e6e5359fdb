#include "Classes/iOS/screens/DJTAutomixQueueViewController.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/DJTPanelDetailCell.h"
#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBSongLoader.h"
#include "Classes/model/DJModel.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableView.h"

using platform::Ref;

const platform::ClassInfo& DJTAutomixQueueViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAutomixQueueViewController>(
        "DJTAutomixQueueViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAutomixQueueViewController);

DJTAutomixQueueViewController::~DJTAutomixQueueViewController() = default;

std::string DJTAutomixQueueViewController::itemCountText() const
{
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    return DJTAutomixPanelController::songCountText(queue ? queue->countOfTracks() : 0);
}

void DJTAutomixQueueViewController::viewDidLoad()
{
    setTitle(DJTPanelLook::localized("Automix Queue"));
    tableView()->setBackgroundColor(platform::Color::whiteColor());
    _itemCount = platform::make<platform::TableFooterLabel>(44.0);
}

void DJTAutomixQueueViewController::viewWillAppear(bool /*animated*/)
{
    if (const Ref<QBQueueController> queue = QBQueueController::sharedInstance())
        _tracks = queue->observe(QBQueueController::kTracks.name(), platform::Observe::initial,
                                 [this](const platform::Change&) { reloadTable(); });
    reloadTable();
}

void DJTAutomixQueueViewController::viewDidDisappear(bool /*animated*/)
{
    _tracks.reset();
}

void DJTAutomixQueueViewController::reloadTable()
{
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    _itemCount->place(*tableView(), itemCountText());
}

std::int64_t DJTAutomixQueueViewController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    return queue ? static_cast<std::int64_t>(queue->countOfTracks()) : 0;
}

Ref<platform::TableViewCell> DJTAutomixQueueViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                  const platform::IndexPath& indexPath)
{
    Ref<DJTPanelDetailCell> cell = platform::dynamicRefCast<DJTPanelDetailCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = platform::make<DJTPanelDetailCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->detailTextLabel()->setTextColor(platform::Color::hsb(0.6111111111111112, 0.1, 0.5));
    }
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    const auto& tracks = queue->trackObjects();
    if (static_cast<std::size_t>(indexPath.row) < tracks.size()) {
        cell->textLabel()->setText(tracks[static_cast<std::size_t>(indexPath.row)]->name());
        cell->detailTextLabel()->setText(tracks[static_cast<std::size_t>(indexPath.row)]->artist());
    }
    return cell;
}

void DJTAutomixQueueViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    if (!queue || !deck || static_cast<std::size_t>(indexPath.row) >= queue->countOfTracks()) return;
    const Ref<QBTrack> track = queue->trackObjects()[static_cast<std::size_t>(indexPath.row)];
    if (!QBSongLoader::loadMediaObjectOnTurntableShowingErrors(platform::Value(track.get()), *deck, true)) return;
    DJTPanelLook::dismissAnimated(*this);
    queue->setNextTrackIndex(static_cast<std::uint64_t>(indexPath.row + 1));
    if (const Ref<QBAutomixController> automix = QBAutomixController::sharedInstance()) automix->setLoadingSource(kQueueLoadingSource);
}
