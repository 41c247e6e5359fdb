#include "Pellucor/screens/VQMediaItemsViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/model/VQCSortExtensions.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaItemAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <array>
#include <cstdio>

using platform::Ref;
using platform::Value;

namespace {

std::string localized(std::string_view key) { return platform::LocalizedStrings::main().localizedString(key); }

/// The sheet's options in their order, with the text each shows.
struct SheetOption {
    std::int32_t option;
    const char* text;
};
constexpr std::array<SheetOption, 5> kSheetOptions{{{VQMediaItemsViewController::kSortBPM, "BPM"},
                                                    {VQMediaItemsViewController::kSortTitle, "Title"},
                                                    {VQMediaItemsViewController::kSortArtist, "Artist"},
                                                    {VQMediaItemsViewController::kSortTime, "Time"},
                                                    {VQMediaItemsViewController::kSortKey, "Key"}}};

bool keysSupported()
{
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return info && info->isKeySupported();
}

/// The descriptor of an option with a key: tempi and keys by their own comparators, which
/// order a missing value as -1 whichever side it is on.
platform::SortDescriptor descriptorFor(std::int32_t option, const std::string& key, bool ascending)
{
    const platform::SortDirection direction = ascending ? platform::SortDirection::ascending : platform::SortDirection::descending;
    if (option == VQMediaItemsViewController::kSortBPM)
        return platform::SortDescriptor(platform::KeyPath(key), direction, [](const Value& a, const Value& b) { return bpmCompare(a, b, true); });
    if (option == VQMediaItemsViewController::kSortKey)
        return platform::SortDescriptor(platform::KeyPath(key), direction, [](const Value& a, const Value& b) { return keyCompare(a, b, true); });
    return platform::SortDescriptor(platform::KeyPath(key), direction);
}

/// The stored option; none stored is no sort, so a new list keeps its own order.
std::int32_t storedSortOption()
{
    const Value stored = platform::Defaults::standard().objectForKey(VQMediaItemsViewController::kSortOptionKey);
    return stored.isNumber() ? static_cast<std::int32_t>(stored.toInt64()) : VQMediaItemsViewController::kSortReset;
}

bool startsWith(const std::string& text, const std::string& prefix) { return !prefix.empty() && text.rfind(prefix, 0) == 0; }

}  // namespace

const platform::ClassInfo& VQMediaItemsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemsViewController>("VQMediaItemsViewController", VQMediaEntitiesViewController::staticClassInfo());
    return info;
}

VQMediaItemsViewController::VQMediaItemsViewController() { setDataSource(platform::make<VQMediaDataSource>()); }

VQMediaItemsViewController::VQMediaItemsViewController(Ref<VQMediaDataSource> dataSource) { setDataSource(std::move(dataSource)); }

void VQMediaItemsViewController::setDataSource(Ref<VQMediaDataSource> dataSource)
{
    VQMediaEntitiesViewController::setDataSource(std::move(dataSource));
    applySortOption(storedSortOption(), platform::Defaults::standard().boolForKey(kSortDirectionKey));
}

std::optional<std::string> VQMediaItemsViewController::keyForSortOption(std::int32_t option)
{
    switch (option) {
    case kSortBPM: return "bpm";
    case kSortTitle: return "title";
    case kSortArtist: return "artist";
    case kSortTime: return "time";
    case kSortKey:
        if (keysSupported()) return "key";
        return std::nullopt;
    default: return std::nullopt;
    }
}

void VQMediaItemsViewController::applySortOption(std::int32_t option, bool ascending)
{
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    platform::Defaults& defaults = platform::Defaults::standard();
    const std::optional<std::string> key = keyForSortOption(option);
    const Ref<VQMediaDataSource>& source = dataSource();
    if (key) {
        if (source) {
            source->setDisplaySectionsWhenSorted(option != kSortTime);
            source->setSortDescriptor(descriptorFor(option, *key, ascending));
        }
        defaults.setBoolForKey(ascending, kSortDirectionKey);
    } else if (source) {
        source->setSortDescriptor(std::nullopt);
    }
    if (isViewLoaded()) updateTableHeaderView();
    defaults.setIntegerForKey(option, kSortOptionKey);
}

void VQMediaItemsViewController::applyStoredSortIfChanged()
{
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!source) return;
    const std::int32_t option = storedSortOption();
    const bool ascending = platform::Defaults::standard().integerForKey(kSortDirectionKey) != 0;
    const std::optional<platform::SortDescriptor>& current = source->sortDescriptor();
    const std::optional<std::string> key = keyForSortOption(option);
    bool changed = false;
    if (option == kSortReset) changed = current.has_value();
    else if (key) changed = !current || current->keyPath().string() != *key || current->ascending() != ascending;
    else changed = current && current->ascending() != ascending;
    if (!changed) return;
    applySortOption(option, ascending);
    source->load();
}

const Ref<VQMediaItemsTableHeaderView>& VQMediaItemsViewController::tableHeaderView()
{
    if (!_header) {
        _header = platform::make<VQMediaItemsTableHeaderView>();
        _header->setThemeStyleName(platform::Value(std::string("itunesTableHeaderViewStyles")));
        _header->sortButton()->setThemeStyleName(platform::Value(std::string("itunesSortButtonStyles")));
        _header->sortButton()->addTarget(*this, &VQMediaItemsViewController::sort, platform::ControlEvent::touchUpInside);
        _header->moreButton()->addTarget(*this, &VQMediaItemsViewController::showMoreActions, platform::ControlEvent::touchUpInside);
    }
    return _header;
}

void VQMediaItemsViewController::updateTableHeaderView()
{
    const Ref<VQMediaItemsTableHeaderView>& header = tableHeaderView();
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::size_t count = source ? source->representativeItems().size() : 0;
    if (source && source->state() == 2 && count > 0) {
        char text[64];
        std::snprintf(text, sizeof text, localized(count == 1 ? "%d Song" : "%d Songs").c_str(), static_cast<int>(count));
        header->itemCountLabel()->setText(text);
        header->setNeedsLayout();
        if (tableView()->tableHeaderView() != header) tableView()->setTableHeaderView(header);
    } else {
        header->itemCountLabel()->setText({});
        tableView()->setTableHeaderView(nullptr);
    }
    header->setSortActive(source && source->sortDescriptor().has_value());
}

void VQMediaItemsViewController::sort(platform::Control& /*sender*/)
{
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::optional<platform::SortDescriptor> current = source ? source->sortDescriptor() : std::nullopt;
    const std::optional<std::string> currentKey = current ? std::optional<std::string>(current->keyPath().string()) : std::nullopt;
    std::vector<std::string> buttons;
    if (currentKey) buttons.push_back(localized("Reset"));
    const std::string mark = current && current->ascending() ? " \u2191" : " \u2193";
    for (const SheetOption& option : kSheetOptions) {
        if (option.option == kSortKey && !keysSupported()) continue;
        std::string text = localized(option.text);
        if (currentKey && keyForSortOption(option.option) == currentKey) text += mark;
        buttons.push_back(std::move(text));
    }
    _sortSheet = platform::make<platform::AlertView>(localized("Sort songs by:"), std::string(), sheetCancelTitle(),
                                                     std::move(buttons));
    _sortSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _sortSheet->show();
}

std::string VQMediaItemsViewController::sheetCancelTitle()
{
    // A wide full-screen library shows its sheets at their buttons, where they need no Cancel.
    const bool withCancel = displayMode() == 0 || platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::compact;
    return withCancel ? localized("Cancel") : std::string();
}

void VQMediaItemsViewController::showMoreActions(platform::Control& /*sender*/)
{
    _moreSheet = platform::make<platform::AlertView>(std::string(), std::string(), sheetCancelTitle(), std::vector<std::string>{localized("Analyze Songs")});
    _moreSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _moreSheet->show();
}

void VQMediaItemsViewController::analyseSongs()
{
    const Ref<VQMediaDataSource>& source = dataSource();
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* delegate = library ? library->delegate() : nullptr;
    if (!source || !delegate) return;
    platform::ValueArray songs;
    for (const Ref<platform::Object>& entry : source->representativeItems()) songs.emplace_back(entry);
    if (!songs.empty()) delegate->libraryViewControllerShouldAnalyseMediaObjects(*library, songs);
}

void VQMediaItemsViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (&alert == _moreSheet.get()) {
        const std::int64_t other = index - alert.firstOtherButtonIndex();
        if (index != alert.cancelButtonIndex() && other >= 0 && other < static_cast<std::int64_t>(alert.otherButtonTitles().size()) &&
            alert.otherButtonTitles()[static_cast<std::size_t>(other)] == localized("Analyze Songs"))
            analyseSongs();
        return;
    }
    if (&alert != _sortSheet.get()) return;
    const Ref<platform::AlertView> sheet = std::move(_sortSheet);
    if (index == alert.cancelButtonIndex()) return;
    const std::int64_t other = index - alert.firstOtherButtonIndex();
    if (other < 0 || other >= static_cast<std::int64_t>(alert.otherButtonTitles().size())) return;
    const std::string& title = alert.otherButtonTitles()[static_cast<std::size_t>(other)];
    std::int32_t option = kSortReset;
    for (const SheetOption& candidate : kSheetOptions)
        if (startsWith(title, localized(candidate.text))) {
            option = candidate.option;
            break;
        }
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::optional<platform::SortDescriptor> current = source ? source->sortDescriptor() : std::nullopt;
    const std::optional<std::string> key = keyForSortOption(option);
    // The option in force flips its direction; another starts ascending.
    const bool ascending = current && key && current->keyPath().string() == *key ? !current->ascending() : true;
    applySortOption(option, ascending);
    if (source) source->load();
}

Ref<platform::Object> VQMediaItemsViewController::itemAtIndexPath(const platform::IndexPath& indexPath)
{
    if (const auto* cell = dynamic_cast<VQMediaItemCell*>(tableView()->cellForRowAtIndexPath(indexPath).get()); cell && cell->entity())
        return cell->entity();
    const Ref<VQMediaDataSource>& source = dataSource();
    Ref<platform::Object> entity = source ? source->entityAtIndexPath(indexPath) : nullptr;
    if (auto* collection = dynamic_cast<platform::MediaItemCollection*>(entity.get()); collection && !dynamic_cast<platform::MediaPlaylist*>(collection))
        entity = collection->representativeItem();
    return entity;
}

void VQMediaItemsViewController::notifyDelegateItemWasSelectedAtIndex(const Ref<platform::Object>& item, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* delegate = library ? library->delegate() : nullptr;
    if (!delegate) return;
    platform::ValueArray objects;
    if (const Ref<VQMediaDataSource>& source = dataSource())
        for (const Ref<platform::Object>& entry : source->representativeItems()) objects.emplace_back(entry);
    delegate->libraryViewControllerDidSelectMediaObject(*library, Value(item), index, objects, _representedCollection, _groupingType);
}

void VQMediaItemsViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!source) return;
    const Ref<platform::Object> item = itemAtIndexPath(indexPath);
    if (!item) return;
    notifyDelegateItemWasSelectedAtIndex(item, static_cast<std::uint64_t>(source->indexInItemsArrayForIndexPath(indexPath)));
}

void VQMediaItemsViewController::mediaObjectCellLoadMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    const auto* itemCell = dynamic_cast<VQMediaTableViewCell*>(&cell);
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!itemCell || !source || !object) return;
    notifyDelegateItemWasSelectedAtIndex(object, static_cast<std::uint64_t>(source->indexInItemsArrayForIndexPath(itemCell->indexPath())));
}

void VQMediaItemsViewController::mediaObjectCellPreviewMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    previewSong(cell, object);
}

bool VQMediaItemsViewController::mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQMediaAudioPlayerItem> current = player ? player->currentItem() : nullptr;
    return current && object && current->mediaObject().as<platform::Object>() == object.get();
}

void VQMediaItemsViewController::loadView()
{
    VQMediaEntitiesViewController::loadView();
    updateTableHeaderView();
    _peek = platform::make<VQMediaPeekPresenter>(*this, *tableView(), [weak = platform::Weak<VQMediaItemsViewController>(this)](
                                                                          const platform::IndexPath& row) -> Ref<VQMediaAudioPlayerItem> {
        const Ref<VQMediaItemsViewController> screen = weak.lock();
        const Ref<platform::MediaItem> song = screen ? platform::dynamicRefCast<platform::MediaItem>(screen->itemAtIndexPath(row)) : nullptr;
        if (!song) return nullptr;
        return platform::make<VQMediaItemAudioPlayerItem>(song);
    });
    _peek->updateScrubbingGestureRecognizer();
}

void VQMediaItemsViewController::viewDidAppear(bool animated)
{
    VQMediaEntitiesViewController::viewDidAppear(animated);
    if (_peek) _peek->screenDidAppear();
}

void VQMediaItemsViewController::viewWillDisappear(bool animated)
{
    VQMediaEntitiesViewController::viewWillDisappear(animated);
    if (_peek) _peek->screenWillDisappear();
}

void VQMediaItemsViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaEntitiesViewController::traitCollectionDidChange(previous);
    if (_peek) _peek->updateScrubbingGestureRecognizer();
}

void VQMediaItemsViewController::updateNavigationButtons()
{
    platform::NavigationItem::Items right;
    const bool compact = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    if (displayMode() == 0 || compact) {
        appendSearchItem(right);
        if (platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey))
            if (Ref<platform::BarButtonItem> mode = VQMediaLibraryBarItems::previewModeItem(*this, !compact, displayMode() == 1, barRedraw()))
                right.push_back(std::move(mode));
    }
    setBarItems({}, std::move(right));
}

void VQMediaItemsViewController::viewWillAppear(bool animated)
{
    VQMediaEntitiesViewController::viewWillAppear(animated);
    scheduleRemainingTimeUpdateTimer();
    applyStoredSortIfChanged();
    updateTableHeaderView();
}

void VQMediaItemsViewController::dataSourceStateDidChange(std::int32_t previous)
{
    if (isViewLoaded()) updateTableHeaderView();
    VQMediaEntitiesViewController::dataSourceStateDidChange(previous);
}

void VQMediaItemsViewController::closePreviewAfterMove()
{
    if (previewPlayerViewController()) dismissPreviewPlayer(false);
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

void VQMediaItemsViewController::externalControlDown()
{
    runGuarded(
        [this] {
            VQMediaEntitiesViewController::externalControlDown();
            closePreviewAfterMove();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::externalControlUp()
{
    runGuarded(
        [this] {
            VQMediaEntitiesViewController::externalControlUp();
            closePreviewAfterMove();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::externalControlSelect()
{
    runGuarded(
        [this] {
            const std::optional<platform::IndexPath> highlighted = externalControlIndexPathForHighlightedRow();
            const Ref<VQMediaDataSource>& source = dataSource();
            if (!highlighted || !source) return;
            // The row flashes as its song goes to the host.
            if (const Ref<platform::TableViewCell> cell = highlightedCell()) {
                cell->setHighlighted(false);
                cell->setHighlighted(true);
            }
            const Ref<platform::Object> item = itemAtIndexPath(*highlighted);
            if (!item) return;
            notifyDelegateItemWasSelectedAtIndex(item, static_cast<std::uint64_t>(source->indexInItemsArrayForIndexPath(*highlighted)));
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::externalControlBack()
{
    const Ref<platform::NavigationController> navigation = navigationController();
    const bool onShow = navigation && navigation->topViewController().get() == this;
    if (onShow && !isInTabBarMoreViewController())
        if (const Ref<VQPellucorViewController> library = libraryViewController()) library->cancel();
    resetExternalControl();
}

void VQMediaItemsViewController::externalControlTogglePreview()
{
    runGuarded(
        [this] {
            const Ref<platform::TableViewCell> cell = highlightedCell();
            auto* row = dynamic_cast<VQMediaItemCell*>(cell.get());
            if (!row) return;
            row->setHighlighted(false);
            row->preview();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::resetExternalControl()
{
    runGuarded([this] { VQMediaEntitiesViewController::resetExternalControl(); },
               [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}
