/*
 * Shows one group of the videos source as rows or tiles, and keeps the tile size, the layout and
 * the bar in step with the room the view has. loadView settles the theme prefix and the group
 * before the base builds the view, then registers the tile class. Appearing, trait changes and
 * layout passes lead back to applyTileSize and updateNavigationButtons; followRoom, run after
 * layout, also picks the layout and skips a room it has already handled. The bar's item lists are
 * built anew on each update, while the source button is kept from one to the next.
 */
#include "Pellucor/screens/VQTVideosMediaGroupViewController.h"

#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"

using platform::Ref;

namespace {

// Compared whole, colon included, in both canPerformAction and performAction.
constexpr std::string_view kSwitchSourceAction = "switchSource:";

}  // namespace

const platform::ClassInfo& VQTVideosMediaGroupViewController::staticClassInfo()
{
    // Built on the first call and shared from then on. The base class named here has to match the
    // one in the class declaration.
    static const auto info = platform::ClassInfo::describe<VQTVideosMediaGroupViewController>("VQTVideosMediaGroupViewController",
                                                                                             VQTMediaGroupViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosMediaGroupViewController);

VQTVideosMediaGroupViewController::VQTVideosMediaGroupViewController(std::string_view groupType, std::string persistenceKey)
    : _groupType(groupType)
{
    // Stands until loadView, which takes the container's prefix instead if one is set by then.
    setThemePrefix("videos");
    setBulkQueueActionsAllowed(true);
    setAnalyseSongsEnabled(true);
    // The saved sort keeps the keys it always had, next to the saved state's own key.
    setSortingPersistenceKey(persistenceKey);
    // Moved only here, since the sort key above still needed the string.
    setStatePersistenceKey(std::move(persistenceKey));
    setDoRestoreStateAfterInitialisation(true);
}

// Defined here because the header only forward-declares VQMediaSourceSwitchPresenter; at this
// point its definition is in view for destroying _switcher.
VQTVideosMediaGroupViewController::~VQTVideosMediaGroupViewController() = default;

// Looks up the library, then the videos source, then the group, and gives null at the first step
// that finds nothing.
Ref<KWCMediaGroup> VQTVideosMediaGroupViewController::videosGroupOfType(std::string_view type)
{
    const Ref<KWCPellucor> library = KWCPellucor::sharedLibrary();
    if (!library) return nullptr;
    const auto& sources = library->mediaSources();
    const auto source = sources.find(std::string(KWTMediaSourceVideosIdentifier));
    // A key may be present with a null source, so finding the entry is not enough before groups()
    // is called on it.
    if (source == sources.end() || !source->second) return nullptr;
    // Held in a local so that the iterator found below stays valid until the group has been copied
    // out.
    const KWCMediaSource::Groups groups = source->second->groups();
    const auto group = groups.find(std::string(type));
    return group == groups.end() ? nullptr : group->second;
}

// Null when no container was set or it is gone, so callers test the result.
Ref<VQMediaSourceViewController> VQTVideosMediaGroupViewController::sourceViewController() const { return _source.lock(); }

void VQTVideosMediaGroupViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    _source = platform::Weak<VQMediaSourceViewController>(source);
}

// Tiles ----------------------------------------------------------------------------------------

bool VQTVideosMediaGroupViewController::isPhoneOnItsSide()
{
    if (!platform::DeviceProfile::current().isPhone() || !isViewLoaded()) return false;
    // Goes by the window's shape, not by a device orientation: 667 x 375 counts as on its side,
    // 375 x 667 and a square do not. A view outside a window counts as upright.
    const Ref<platform::Window> window = view()->window();
    return window && window->bounds().width > window->bounds().height;
}

platform::Size VQTVideosMediaGroupViewController::tileSize()
{
    const bool regular = isViewLoaded() && platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::regular;
    // The || binds tighter than the ?:, so either condition picks the larger tile. A tablet gets
    // 321 x 244 even in a compact width; a phone whose view has not loaded gets 265 x 199.
    return platform::DeviceProfile::current().isTablet() || regular ? kRegularTileSize : kCompactTileSize;
}

bool VQTVideosMediaGroupViewController::isContentLayoutSupported(std::int64_t layout)
{
    // Rows are accepted before the view loads; tiles need a view to judge the width by, and an
    // unknown layout value is refused.
    if (layout == kLayoutTable) return true;
    if (layout != kLayoutGrid || !isViewLoaded()) return false;
    return platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::regular || isPhoneOnItsSide();
}

void VQTVideosMediaGroupViewController::applyTileSize()
{
    if (!collectionView()) return;
    const platform::Size size = tileSize();
    // This runs on loading, appearing, trait changes and new rooms, so an unchanged size must end
    // here or the tiles would be reloaded for nothing.
    if (collectionView()->collectionViewLayout().itemSize() == size) return;
    collectionView()->collectionViewLayout().setItemSize(size);
    // The tiles on show are made anew at the new size.
    collectionView()->reloadData();
}

std::optional<platform::EdgeInsets> VQTVideosMediaGroupViewController::insetForSection(platform::CollectionView&, std::int64_t)
{
    // Zero insets in a filled optional, which is a definite answer and not the same as returning
    // no value.
    return platform::EdgeInsets{};
}

Ref<platform::CollectionViewCell> VQTVideosMediaGroupViewController::cellForItemAtIndexPath(platform::CollectionView& view,
                                                                                        const platform::IndexPath& indexPath)
{
    // The cast fails if kTileIdentifier was registered with a class that is not a
    // VQTMediaObjectCollectionViewCell, so subclasses have to register one derived from it.
    const auto cell = platform::dynamicRefCast<VQTMediaObjectCollectionViewCell>(view.dequeueReusableCell(kTileIdentifier, indexPath));
    if (!cell) return nullptr;
    const Ref<platform::Object> object = contentObjectAtIndexPath(indexPath);
    // Tiles are reused, so the delegate, styles, marks, object and highlight are all set again on
    // each request and nothing depends on the tile's earlier use.
    cell->setDelegate(platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(this));
    cell->setThemeStyleName(platform::Value(themePrefix() + "CollectionCellViewVideoStyles"));
    cell->detailsView()->setThemeStyleName(platform::Value(themePrefix() + "CollectionCellDetailsViewStyles"));
    cell->contextMenuButton()->setThemeStyleName(platform::Value(themePrefix() + "CollectionCellContextMenuButtonStyles"));
    cell->setShowInQueueImage(false);
    cell->setShowInHistoryImage(false);
    // The thumbnail fills its tile and no more.
    cell->setClipsToBounds(true);
    // Anything that is not a KWCMediaObject is passed on as null, so a reused tile does not keep
    // its former object.
    cell->setMediaObject(platform::dynamicRefCast<KWCMediaObject>(object) ? object : nullptr);
    cell->setHighlighted(externalControlIndexPathForHighlightedRow() == indexPath);
    return cell;
}

// View -----------------------------------------------------------------------------------------

void VQTVideosMediaGroupViewController::loadView()
{
    // Comes before the base's loadView so that views made there can already use the final prefix;
    // the tile styles, placeholder and bar tint read it later.
    if (const Ref<VQMediaSourceViewController> source = sourceViewController()) setThemePrefix(source->sourceItem()->themePrefix());
    // The group is taken now: the videos source is registered by the time a list shows.
    if (!_groupType.empty() && !mediaGroup()) setMediaGroup(videosGroupOfType(_groupType));
    VQTMediaGroupViewController::loadView();
    // Has to follow the base's loadView, because registering a tile uses collectionView() without
    // testing it.
    registerVideoTileClass<VQTMediaObjectCollectionViewCell>();
    applyTileSize();
    // The layout buttons show which layout is on.
    _layoutSetting = platform::Defaults::standard().observe(platform::KeyPath(contentLayoutDefaultsKey()), platform::Observe::none,
                                                            [this](const platform::Change&) { updateNavigationButtons(); });
    // The observer answers later changes; this call makes the first bar.
    updateNavigationButtons();
}

void VQTVideosMediaGroupViewController::viewWillAppear(bool animated)
{
    VQTMediaGroupViewController::viewWillAppear(animated);
    // The width, the active sources or the pre-cueing setting may have changed while the screen
    // was away, and the observer set up in loadView covers only the layout setting.
    applyTileSize();
    updateNavigationButtons();
}

void VQTVideosMediaGroupViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQTMediaGroupViewController::traitCollectionDidChange(previous);
    applyTileSize();
    // Traits can change before the view loads. applyTileSize tests for its collection view itself,
    // and the first bar is left to loadView.
    if (isViewLoaded()) updateNavigationButtons();
}

void VQTVideosMediaGroupViewController::viewDidLayoutSubviews()
{
    VQTMediaGroupViewController::viewDidLayoutSubviews();
    followRoom();
}

void VQTVideosMediaGroupViewController::followRoom()
{
    // Outside a window the side-on test answers false, so a room measured now could be wrong;
    // nothing is recorded until the view stands in one.
    if (!isViewLoaded() || !view()->window()) return;
    // Every value the work below depends on belongs in this record. A phone turned on its side in
    // a compact width keeps its 265 x 199 tile and its width class, and only the tiles flag goes
    // from false to true; that alone makes the room new.
    const Room room{tileSize(), isContentLayoutSupported(kLayoutGrid),
                    platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::compact, displayMode()};
    if (room == _room) return;
    // Stored before the work, so that a further layout pass it may set off finds an equal room and
    // returns.
    _room = room;
    applyTileSize();
    // Reads the stored choice and not contentLayout(), which may still be the list imposed by a
    // narrower room.
    setContentLayout(room.tiles ? platform::Defaults::standard().integerForKey(contentLayoutDefaultsKey()) : kLayoutTable);
    // Comes after the layout is set, because makeLayoutButton dims a button by comparing it with
    // contentLayout().
    updateNavigationButtons();
}

void VQTVideosMediaGroupViewController::updatePlaceholderState()
{
    VQTMediaGroupViewController::updatePlaceholderState();
    // With an error the base's placeholder stays as it is, so a failed load does not read as an
    // empty group.
    if (!isViewLoaded() || !isPlaceholderShown() || (mediaGroupPresentation() && mediaGroupPresentation()->error())) return;
    // An empty group in the no-videos look.
    const Ref<VQMediaPlaceholderView>& placeholder = placeholderView();
    placeholder->setThemeStyleName(platform::Value(themePrefix() + "PlaceholderViewNoVideosStyles"));
    placeholder->label()->setText(platform::LocalizedStrings::main().localizedString("NoVideosPlaceholder"));
    // Emptied so that no second line from another state stays under the no-videos text.
    placeholder->subLabel()->setText({});
}

// The bar --------------------------------------------------------------------------------------

Ref<platform::Button> VQTVideosMediaGroupViewController::makeBarButton(std::string_view glyph, std::string_view labelKey)
{
    // A compact mark with its name for the screen reader, so that the bar's title keeps its
    // room in a popover's width.
    auto button = platform::make<platform::Button>(platform::Rect{0, 0, 30, 30});
    button->setNormalTitle(std::string(glyph));
    button->setAccessibilityLabel(platform::LocalizedStrings::main().localizedString(labelKey));
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Without a theme, or a tint for this prefix, the button keeps its default title colour.
    if (const Ref<platform::Color> tint = theme ? theme->tintColorForPrefix(themePrefix()) : nullptr)
        button->setTitleColor(tint, platform::ControlState::normal);
    return button;
}

// The handler owns a copy of the action name, since the view passed in need not last until the
// tap.
Ref<platform::Button> VQTVideosMediaGroupViewController::makeChainButton(std::string_view glyph, std::string_view labelKey, std::string_view action)
{
    Ref<platform::Button> button = makeBarButton(glyph, labelKey);
    // Like a bar item without a target: the action goes up the responder chain to the library.
    button->addTarget(*this, [name = std::string(action)](platform::Object& target, platform::Control& sender, platform::Event*) {
        auto& screen = static_cast<VQTVideosMediaGroupViewController&>(target);
        // The receiver is looked up at the tap, not when the button is made, so the chain as it
        // stands then decides. If nobody takes the action, nothing happens.
        if (const Ref<platform::Responder> receiver = screen.targetForAction(name, &sender)) receiver->performAction(name, &sender);
    }, platform::ControlEvent::touchUpInside);
    return button;
}

Ref<platform::Button> VQTVideosMediaGroupViewController::makeLayoutButton(std::string_view glyph, std::string_view labelKey, std::int64_t layout)
{
    Ref<platform::Button> button = makeBarButton(glyph, labelKey);
    // Both layout buttons share one handler, so the tag is what tells them apart.
    button->setTag(layout);
    button->addTarget(static_cast<VQTMediaGroupViewController&>(*this), &VQTMediaGroupViewController::toggleContentLayout,
                      platform::ControlEvent::touchUpInside);
    // The button of the layout on keeps the tint; the other one is dimmed.
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Overrides the tint from makeBarButton: with the tiles on, List is dimmed and Tiles keeps its
    // colour. Without an inactive tint both look the same.
    if (const Ref<platform::Color> inactive = theme ? theme->inactiveTintColor() : nullptr; inactive && layout != contentLayout())
        button->setTitleColor(inactive, platform::ControlState::normal);
    return button;
}

void VQTVideosMediaGroupViewController::updateNavigationButtons()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    const auto wrap = [](Ref<platform::Button> button) { return platform::make<platform::BarButtonItem>(std::move(button)); };
    platform::NavigationItem::Items left;
    platform::NavigationItem::Items right;
    const bool tablet = platform::DeviceProfile::current().isTablet();
    const bool fullScreen = displayMode() == 1;
    // A view that has not loaded counts as not compact, which puts the theme button on the left.
    const bool compact = isViewLoaded() && platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::compact;
    const Ref<VQPellucorViewController> library = libraryViewController();
    // In the More list the whole block is skipped, so the source, display-mode and theme buttons
    // are missing there as well as Cancel.
    if (!isInTabBarMoreViewController()) {
        // Cancel, the display mode and the theme go up to the library.
        if (fullScreen || !tablet)
            left.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Cancel"), platform::BarButtonItem::Style::plain,
                                                                   nullptr, "cancel:"));
        if (library && library->activeSources().size() > 1) {
            // Kept across rebuilds because switchSource presents the chooser from this very
            // button; only its bar item is new each time.
            if (!_sourceButton) {
                _sourceButton = makeBarButton(kSourceGlyph, "Choose Library");
                _sourceButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
                    static_cast<VQTVideosMediaGroupViewController&>(target).switchSource();
                }, platform::ControlEvent::touchUpInside);
            }
            left.push_back(wrap(_sourceButton));
        }
        // A tablet in a compact width can enter full screen from here, but once full screen and
        // still compact it gets no display-mode button; in a regular width it gets the one for the
        // opposite mode.
        if (tablet && (!compact || !fullScreen))
            left.push_back(wrap(fullScreen ? makeChainButton(kExitFullScreenGlyph, "Exit Full Screen", "toggleDisplayMode:")
                                           : makeChainButton(kFullScreenGlyph, "Full Screen", "toggleDisplayMode:")));
        (compact ? right : left).push_back(wrap(makeChainButton(kThemeGlyph, "Theme", "toggleTheme:")));
    }
    // Cleared first, so layoutButtons() is empty whenever the tiles are not allowed.
    _layoutButtons.clear();
    if (isContentLayoutSupported(kLayoutGrid)) {
        _layoutButtons = {makeLayoutButton(kTilesGlyph, kTilesTitle, kLayoutGrid), makeLayoutButton(kListGlyph, kListTitle, kLayoutTable)};
        for (const Ref<platform::Button>& button : _layoutButtons) right.push_back(wrap(button));
    }
    _previewModeButton = nullptr;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (theme && platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey)) {
        // Preview mode is the library's; the button's picture shows whether it is on.
        _previewModeButton = theme->previewModeButton(!compact);
        _previewModeButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
            auto& screen = static_cast<VQTVideosMediaGroupViewController&>(target);
            if (const Ref<VQPellucorViewController> shownLibrary = screen.libraryViewController()) shownLibrary->togglePreviewMode();
            // Follows the toggle so that the rebuilt bar reflects the new mode; the new button
            // takes the place of the one just tapped.
            screen.updateNavigationButtons();
        }, platform::ControlEvent::touchUpInside);
        // Added after the theme and layout buttons, which keeps it the last item on the right.
        right.push_back(wrap(_previewModeButton));
    }
    navigationItem()->setLeftBarButtonItems(std::move(left));
    navigationItem()->setRightBarButtonItems(std::move(right));
    // Without a navigation controller the items simply wait on the navigation item.
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

void VQTVideosMediaGroupViewController::switchSource()
{
    // The action can also arrive through performAction before any source button was made, and the
    // chooser needs that button to present from.
    if (!_sourceButton) return;
    // Held in a member so that the presenter outlives this call, and reused for the next one.
    if (!_switcher) _switcher = platform::make<VQMediaSourceSwitchPresenter>();
    _switcher->present(libraryViewController().get(), *_sourceButton);
}

bool VQTVideosMediaGroupViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    // Claimed whether or not a source button exists; without one, switchSource returns at once.
    return action == kSwitchSourceAction || VQTMediaGroupViewController::canPerformAction(action, sender);
}

void VQTVideosMediaGroupViewController::performAction(std::string_view action, platform::Object* sender)
{
    // The same split as in canPerformAction: an action added to one has to be added to the other.
    if (action == kSwitchSourceAction) switchSource();
    else VQTMediaGroupViewController::performAction(action, sender);
}
