#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQMediaHistoryDataSource.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"
#include "Pellucor/screens/VQCTrackAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"

using platform::Ref;

namespace {

/// The screen's own view, whose table and placeholder fill it.
class TrackListView final : public platform::View {
public:
    void layoutSubviews() override
    {
        for (const Ref<platform::View>& child : subviews())
            if (dynamic_cast<platform::TableView*>(child.get()) || dynamic_cast<VQMediaPlaceholderView*>(child.get()))
                child->setFrame(bounds());
    }
};

}  // namespace

const platform::ClassInfo& VQMediaTrackContainerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTrackContainerViewController>(
        "VQMediaTrackContainerViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTrackContainerViewController);

VQMediaTrackContainerViewController::VQMediaTrackContainerViewController() = default;

VQMediaTrackContainerViewController::~VQMediaTrackContainerViewController()
{
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

void VQMediaTrackContainerViewController::loadView()
{
    setView(platform::make<TrackListView>());
    const Ref<platform::View> root = view();
    _tableView = platform::make<platform::TableView>(root->bounds());
    _tableView->setRowHeight(kRowHeight);
    _tableView->setContentInset({0.0, 0.0, bottomInset(), 0.0});
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme(); theme && theme->viewBackgroundColor()) {
        _tableView->setBackgroundColor(theme->viewBackgroundColor());
        root->setBackgroundColor(theme->viewBackgroundColor());
    }
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    root->addSubview(_tableView);
    _peek = platform::make<VQMediaPeekPresenter>(*this, *_tableView, [weak = platform::Weak<VQMediaTrackContainerViewController>(this)](
                                                                         const platform::IndexPath& row) -> Ref<VQMediaAudioPlayerItem> {
        const Ref<VQMediaTrackContainerViewController> screen = weak.lock();
        if (!screen || screen->_editing) return nullptr;
        const platform::ValueArray list = screen->tracks();
        const auto index = static_cast<std::size_t>(row.row);
        if (row.row < 0 || index >= list.size() || !list[index].asObject()) return nullptr;
        return platform::make<VQCTrackAudioPlayerItem>(Ref<platform::Object>(list[index].asObject()));
    });
}

void VQMediaTrackContainerViewController::viewWillDisappear(bool animated)
{
    VQMediaSectionViewController::viewWillDisappear(animated);
    if (_peek) _peek->endPeek();
    dismissPreviewPlayer(false);
    unloadPreviewStartedHere();
}

void VQMediaTrackContainerViewController::setEditing(bool editing, bool)
{
    _editing = editing;
    if (_tableView)
        for (const platform::IndexPath& row : _tableView->indexPathsForVisibleRows())
            if (auto* cell = dynamic_cast<VQMediaTrackCell*>(_tableView->cellForRowAtIndexPath(row).get())) cell->setShowsDeleteButton(editing);
    if (editing) unloadPreviewStartedHere();
    updateNavigationButtons();
}

std::int64_t VQMediaTrackContainerViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(tracks().size());
}

Ref<platform::TableViewCell> VQMediaTrackContainerViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        const platform::IndexPath& indexPath)
{
    Ref<VQMediaTrackCell> cell = platform::dynamicRefCast<VQMediaTrackCell>(table.dequeueReusableCellWithIdentifier(trackCellIdentifier()));
    if (!cell) {
        cell = makeTrackCell();
        cell->setThemeStylePrefix("itunes");
        cell->setShowInQueueImage(showsInQueueMarks());
        cell->setDeleteAction([weak = platform::Weak<VQMediaTrackContainerViewController>(this)](VQMediaTrackCell& pressed) {
            const Ref<VQMediaTrackContainerViewController> screen = weak.lock();
            if (const std::optional<std::size_t> row = screen ? screen->rowOfCell(pressed) : std::nullopt) screen->commitDeleteAtIndex(*row);
        });
    }
    cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(this));
    const platform::ValueArray list = tracks();
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->setIndexPath(indexPath);
    cell->setEntity(row < list.size() ? Ref<platform::Object>(list[row].asObject()) : nullptr);
    cell->setShowsDeleteButton(_editing);
    return cell;
}

void VQMediaTrackContainerViewController::edit() { setEditing(!_editing, _editing); }

bool VQMediaTrackContainerViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == "edit:" || action == "clear:" || VQMediaSectionViewController::canPerformAction(action, sender);
}

void VQMediaTrackContainerViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == "edit:") edit();
    else if (action == "clear:") clear();
    else VQMediaSectionViewController::performAction(action, sender);
}

void VQMediaTrackContainerViewController::setEditBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    if (_editing) {
        right.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Done"), platform::BarButtonItem::Style::done, this, "edit:"));
        left.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Clear"), platform::BarButtonItem::Style::plain, this, "clear:"));
    } else if (!tracks().empty()) {
        right.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Edit"), platform::BarButtonItem::Style::plain, this, "edit:"));
    }
    navigationItem()->setLeftBarButtonItems(std::move(left));
    navigationItem()->setRightBarButtonItems(std::move(right));
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

Ref<VQMediaTrackCell> VQMediaTrackContainerViewController::makeTrackCell()
{
    return platform::make<VQMediaTrackCell>(trackCellIdentifier());
}

std::optional<std::size_t> VQMediaTrackContainerViewController::rowOfCell(const platform::View& cell) const
{
    const auto* trackCell = dynamic_cast<const VQMediaTableViewCell*>(&cell);
    if (!trackCell || trackCell->indexPath().row < 0) return std::nullopt;
    return static_cast<std::size_t>(trackCell->indexPath().row);
}

void VQMediaTrackContainerViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    if (_editing) return;
    const platform::ValueArray list = tracks();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= list.size()) return;
    notifyDelegateTrackWasSelectedAtIndex(Ref<platform::Object>(list[row].asObject()), row);
}

void VQMediaTrackContainerViewController::mediaObjectCellLoadMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    if (const std::optional<std::size_t> row = rowOfCell(cell); row && object) notifyDelegateTrackWasSelectedAtIndex(object, *row);
}

void VQMediaTrackContainerViewController::mediaObjectCellPreviewMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    const auto* itemCell = dynamic_cast<VQMediaObjectCell*>(&cell);
    previewTrack(object, itemCell ? static_cast<platform::View&>(*itemCell->contextMenuButton()) : cell, true);
}

void VQMediaTrackContainerViewController::mediaObjectCellAddMediaObjectToQueue(platform::View&, const Ref<platform::Object>& object)
{
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && track)
        library->addMediaObjectToQueue(track->mediaObject());
}

void VQMediaTrackContainerViewController::mediaObjectCellRemoveMediaObjectFromQueue(platform::View&, const Ref<platform::Object>& object)
{
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && track)
        library->removeMediaObjectFromQueue(track->mediaObject());
}

bool VQMediaTrackContainerViewController::mediaObjectCellIsMediaObjectInQueue(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    auto* queue = library ? dynamic_cast<VQMediaQueueDataSource*>(library->queueDataSource().get()) : nullptr;
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    return queue && track && track->mediaObject() && queue->containsMediaObject(track->mediaObject().get());
}

bool VQMediaTrackContainerViewController::mediaObjectCellIsMediaObjectInHistory(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    auto* history = library ? dynamic_cast<VQMediaHistoryDataSource*>(library->historyDataSource().get()) : nullptr;
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    return history && track && track->mediaObject() && history->containsMediaObject(track->mediaObject().get());
}

bool VQMediaTrackContainerViewController::mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQMediaAudioPlayerItem> current = player ? player->currentItem() : nullptr;
    return current && current->isMediaObjectEqualTo(object.get());
}

void VQMediaTrackContainerViewController::previewTrack(const Ref<platform::Object>& track, platform::View& anchor, bool playWhenLoaded)
{
    if (!track || !VQMediaAudioPlayer::sharedPlayer()) return;
    auto item = platform::make<VQCTrackAudioPlayerItem>(track);
    item->setPlayWhenLoaded(playWhenLoaded);
    presentPreview(item, anchor);
}
