#include "Pellucor/screens/VQMediaEntitiesViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include <cmath>

using platform::Ref;

namespace {

/// The screen's own view, which its screen lays out.
class ListView final : public platform::View {
public:
    void layoutSubviews() override
    {
        if (const auto screen = platform::dynamicRefCast<VQMediaEntitiesViewController>(viewController())) screen->layoutListView();
    }
};

}  // namespace

const platform::ClassInfo& VQMediaEntitiesViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaEntitiesViewController>("VQMediaEntitiesViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

VQMediaEntitiesViewController::VQMediaEntitiesViewController() = default;

VQMediaEntitiesViewController::~VQMediaEntitiesViewController()
{
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

void VQMediaEntitiesViewController::setDataSource(Ref<VQMediaDataSource> dataSource)
{
    _dataSource = std::move(dataSource);
    _stateObservation = {};
    if (_dataSource) {
        const platform::Weak<VQMediaEntitiesViewController> weak(this);
        _stateObservation = _dataSource->observe(platform::KeyPath(VQMediaDataSource::kState.name()), platform::Observe::oldValue,
                                                 [weak](const platform::Change& change) {
                                                     if (const auto screen = weak.lock())
                                                         screen->dataSourceStateDidChange(static_cast<std::int32_t>(change.oldVal().toInt64()));
                                                 });
    }
    if (_tableView) _tableView->setDataSource(_dataSource.get());
}

const Ref<platform::TableView>& VQMediaEntitiesViewController::tableView()
{
    (void)view();
    return _tableView;
}

void VQMediaEntitiesViewController::loadView()
{
    setView(platform::make<ListView>());
    const Ref<platform::View> root = view();
    _tableView = platform::make<platform::TableView>(root->bounds());
    _tableView->setRowHeight(kRowHeight);
    _tableView->setSectionHeaderHeight(kSectionHeaderHeight);
    _tableView->setContentInset({0.0, 0.0, bottomInset(), 0.0});
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme(); theme && theme->viewBackgroundColor()) {
        _tableView->setBackgroundColor(theme->viewBackgroundColor());
        root->setBackgroundColor(theme->viewBackgroundColor());
    }
    _tableView->setDelegate(this);
    _tableView->setDataSource(_dataSource.get());
    root->addSubview(_tableView);
}

void VQMediaEntitiesViewController::layoutListView()
{
    const platform::Rect box = view()->bounds();
    for (const Ref<platform::View>& child : view()->subviews()) {
        if (dynamic_cast<platform::ActivityIndicatorView*>(child.get())) {
            const platform::Rect frame = child->frame();
            child->setFrame({std::floor((box.width - frame.width) / 2.0), std::floor((box.height - frame.height) / 2.0), frame.width, frame.height});
        } else {
            child->setFrame(box);
        }
    }
}

void VQMediaEntitiesViewController::viewWillAppear(bool animated)
{
    VQMediaSectionViewController::viewWillAppear(animated);
    if (!_dataSource) return;
    _dataSource->setShouldAutoReloadWhenPellucorChanges(true);
    if (_dataSource->requiresReload()) _dataSource->load();
}

void VQMediaEntitiesViewController::viewDidDisappear(bool animated)
{
    VQMediaSectionViewController::viewDidDisappear(animated);
    if (_dataSource) _dataSource->setShouldAutoReloadWhenPellucorChanges(false);
}

void VQMediaEntitiesViewController::dataSourceStateDidChange(std::int32_t /*previous*/)
{
    if (!_dataSource || !isViewLoaded()) return;
    const std::int32_t state = _dataSource->state();
    if (state == 3) {
        if (displayMode() == 0) {
            if (const auto selected = _tableView->indexPathForSelectedRow()) _tableView->deselectRowAtIndexPath(*selected, false);
        }
        _initialising = true;
    }
    _tableView->reloadData();
    if (state == 1 || state == 3) {
        showLoadingView(true);
        if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    } else {
        showLoadingView(false);
    }
    if (_initialising && state == 2) _initialising = false;
}
