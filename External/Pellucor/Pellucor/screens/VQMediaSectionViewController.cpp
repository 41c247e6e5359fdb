/*
 * Gives a media library's screens their common behaviour: search bar, navigation title with the
 * remaining time, placeholder, spinner, song previews and saved state. Library and source are held
 * weakly, so methods lock them at each use and fall back or do nothing once they are gone.
 * Appearing, and a change of display mode or width class, rebuild the search bar before the
 * navigation item that may carry it; search() then puts the source's search display in the current
 * tab's place. Previews run on one shared player, where an item's source tells which screen
 * started it. Disappearing saves the state and stops the timer.
 */
#include "Pellucor/screens/VQMediaSectionViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/model/VQMediaHistoryDataSource.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaItemAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaStateStore.h"
#include "Pellucor/screens/VQMediaTabBarMoreViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"

#include <cmath>
#include <memory>

namespace {
// Ties the delayed spinner start to its cancellation: showLoadingView and the destructor must
// cancel under the same tag that the start was scheduled with.
constexpr const char* kSpinnerTag = "spinner";
}  // namespace

const platform::ClassInfo& VQMediaSectionViewController::staticClassInfo()
{
    // Built on the first call and shared by later ones; a function-local static is initialised
    // once even if two threads arrive together.
    static const auto info = platform::ClassInfo::describe<VQMediaSectionViewController>("VQMediaSectionViewController", platform::ViewController::staticClassInfo());
    return info;
}

// Both observers capture a bare this, so their registrations must not outlive the screen.
VQMediaSectionViewController::VQMediaSectionViewController()
{
    // The search bar's text takes the new theme's colour.
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr, [this](const platform::Notification&) {
        const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        // A screen without a search bar needs nothing here, because setupSearchBar reads the
        // current theme's colour when it makes one.
        if (const platform::Ref<platform::Color> text = theme ? theme->primaryTextColor() : nullptr; text && _searchBar) _searchBar->setTextColor(text);
    });
    _resignActive = platform::NotificationCenter::defaultCenter().addObserver(platform::kApplicationWillResignActiveNotification, nullptr,
                                                                              [this](const platform::Notification&) {
                                                                                  // Leaving the foreground may come without
                                                                                  // viewWillDisappear, so the state is saved here too.
                                                                                  // A screen whose view was not loaded is skipped and
                                                                                  // writes no entry.
                                                                                  if (isViewLoaded()) initiateSaveState();
                                                                              });
}

VQMediaSectionViewController::~VQMediaSectionViewController()
{
    // A spinner start may still be waiting for its delay; it is addressed to this object and has
    // to go before the object does.
    platform::RunLoop::main().cancelPerforms(*this, kSpinnerTag);
    if (_remainingTimeUpdateTimer) _remainingTimeUpdateTimer->invalidate();
}

platform::Ref<VQPellucorViewController> VQMediaSectionViewController::libraryViewController() const { return _library.lock(); }

void VQMediaSectionViewController::setLibraryViewController(VQPellucorViewController* library)
{
    _library = platform::Weak<VQPellucorViewController>(library);
}

// Without a library the mode is 0, so code that tests for mode 1 takes its other branch.
std::int32_t VQMediaSectionViewController::displayMode() const
{
    const auto library = libraryViewController();
    return library ? library->displayMode() : 0;
}

platform::Ref<VQMediaSourceViewController> VQMediaSectionViewController::sourceViewController() const { return _source.lock(); }

void VQMediaSectionViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    _source = platform::Weak<VQMediaSourceViewController>(source);
}

// With the suffix "TableViewStyles" and no source, no source item or an empty prefix, the result
// is "itunesTableViewStyles"; otherwise the item's own prefix stands in front.
std::string VQMediaSectionViewController::sourceStyleName(std::string_view suffix) const
{
    const platform::Ref<VQMediaSourceViewController> source = sourceViewController();
    const bool named = source && source->sourceItem() && !source->sourceItem()->themePrefix().empty();
    return (named ? source->sourceItem()->themePrefix() : std::string("itunes")) + std::string(suffix);
}

// Makes a new bar each time and takes the old one out of its superview. The typed text does not
// come along; viewWillAppear copies it back from the search display's bar. Mode 1 gets a fixed
// width of 240, while other modes start at 320 and stretch with their container.
void VQMediaSectionViewController::setupSearchBar(std::int32_t mode)
{
    if (_searchBar) _searchBar->removeFromSuperview();
    _searchBar = platform::make<platform::SearchBar>(platform::Rect{0.0, 0.0, 320.0, 44.0});
    if (mode == 1) {
        _searchBar->setFrame({0.0, 0.0, 240.0, 44.0});
        _searchBar->setAutoresizingMask(platform::AutoresizingMask::none);
    } else {
        _searchBar->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleBottomMargin);
    }
    _searchBar->setPlaceholder(platform::LocalizedStrings::main().localizedString("Search"));
    _searchBar->setOpaque(false);
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const platform::Ref<platform::Color> text = theme ? theme->primaryTextColor() : nullptr) _searchBar->setTextColor(text);
}

// Both conditions count: mode 1 in a compact width still gets a button instead of the bar.
bool VQMediaSectionViewController::showsSearchBarInNavigationBar()
{
    return displayMode() == 1 && horizontalSizeClass() == platform::UserInterfaceSizeClass::regular;
}

// Gives one of three items: the search bar itself where it fits, a plain text button when there is
// no theme, or the theme's picture button. Both buttons end in search(), the text one by way of
// kSearchAction and performAction.
platform::Ref<platform::BarButtonItem> VQMediaSectionViewController::searchNavigationItem()
{
    if (!_searchBar) setupSearchBar(displayMode());
    if (showsSearchBarInNavigationBar()) {
        // An existing bar is reused and may have been sized for another mode, so its width and
        // visibility are set again.
        _searchBar->setFrame({0.0, 0.0, 240.0, 44.0});
        _searchBar->setHidden(false);
        return platform::make<platform::BarButtonItem>(_searchBar);
    }
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme)
        return platform::make<platform::BarButtonItem>(platform::LocalizedStrings::main().localizedString("Search"), platform::BarButtonItem::Style::plain,
                                                       this, std::string(kSearchAction));
    // The theme's magnifier, drawn in its tint: a new theme draws the bar, and so the picture, anew.
    const platform::Ref<platform::Button> button = theme->searchButton();
    // The cast holds because the target registered here is this very screen.
    button->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) { static_cast<VQMediaSectionViewController&>(target).search(); },
                      platform::ControlEvent::touchUpInside);
    return platform::make<platform::BarButtonItem>(button);
}

void VQMediaSectionViewController::handSearchBarToSearchDisplay()
{
    const platform::Ref<VQMediaSourceViewController> source = sourceViewController();
    if (source && source->searchController() && _searchBar) source->searchController()->setSearchBar(_searchBar);
}

// Does nothing unless the source has both a search display and a tab controller. The bar is handed
// to the display only when it is not shown in the navigation bar, since one view cannot sit in
// both places.
void VQMediaSectionViewController::search()
{
    const platform::Ref<VQMediaSourceViewController> source = sourceViewController();
    if (!source || !source->searchController() || !source->tabController()) return;
    if (!_searchBar) setupSearchBar(displayMode());
    if (!showsSearchBarInNavigationBar()) handSearchBarToSearchDisplay();
    const platform::Ref<VQMediaSearchDisplayViewController> display = source->searchController();
    // The display is taken out, without animation, before it is set for the current tab, in case
    // it still stands in for a tab from an earlier search.
    source->tabController()->removeSubstitueViewController(*display, false);
    source->tabController()->setSubstituteViewControllerForCurrentTabBarItem(display, true);
    // Focus comes last, when the bar has its place. The pointer is set by now, as setupSearchBar
    // ran above if there was none.
    _searchBar->becomeFirstResponder();
}

// Search is reported as possible even when search() would return early for want of a source; other
// actions are left to the base class.
bool VQMediaSectionViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kSearchAction || platform::ViewController::canPerformAction(action, sender);
}

void VQMediaSectionViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kSearchAction) search();
    else platform::ViewController::performAction(action, sender);
}

double VQMediaSectionViewController::bottomInset()
{
    return platform::DeviceProfile::current().isTablet() ? kTabletBottomInset : kPhoneBottomInset;
}

const platform::Ref<VQMediaNavigationTitleView>& VQMediaSectionViewController::navigationTitleView()
{
    if (!_titleView) {
        // The view is stored before the observer is registered, because the callback uses
        // _titleView without a check. The first title comes from the navigation item, later ones
        // from the screen's own title.
        _titleView = platform::make<VQMediaNavigationTitleView>(platform::Rect{0.0, 0.0, 0.0, 44.0});
        _titleView->setOpaque(false);
        _titleView->setThemeStyleName(platform::Value(kNavigationTitleViewStyleName));
        _titleView->setTitle(navigationItem()->title());
        // A new title of the screen (the songs pane's for each collection) is shown at once.
        _titleObservation = observe(platform::KeyPath(platform::ViewController::kTitle.name()), platform::Observe::none,
                                    [this](const platform::Change&) { _titleView->setTitle(title()); });
    }
    return _titleView;
}

void VQMediaSectionViewController::updateNavigationButtons()
{
    // Mode 1 lets left items replace the back button; in the other modes they stand beside it.
    navigationItem()->setLeftItemsSupplementBackButton(displayMode() != 1);
    navigationTitleView()->setTitle(navigationItem()->title());
    updateRemainingTime();
}

void VQMediaSectionViewController::placeBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right)
{
    // The qualified call runs this class's version even where a subclass has its own, so a
    // subclass's updateNavigationButtons can call placeBarItems without recursing forever.
    VQMediaSectionViewController::updateNavigationButtons();
    navigationItem()->setLeftBarButtonItems(std::move(left));
    navigationItem()->setRightBarButtonItems(std::move(right));
    navigationItem()->setTitleView(navigationTitleView());
}

// On a tablet the time shows in display mode 1 only; on other devices it shows in every mode.
bool VQMediaSectionViewController::remainingTimeDisplayApplies() const
{
    const platform::DeviceProfile& device = platform::DeviceProfile::current();
    if (displayMode() == 1 && device.isTablet()) return true;
    return !device.isTablet();
}

void VQMediaSectionViewController::scheduleRemainingTimeUpdateTimer()
{
    if (!remainingTimeDisplayApplies()) return;
    // A second call replaces the running timer, so two never tick for one screen.
    if (_remainingTimeUpdateTimer) _remainingTimeUpdateTimer->invalidate();
    _remainingTimeUpdateTimer = platform::Timer::schedule<VQMediaSectionViewController>(
        *this, platform::secondsToDuration(kRemainingTimeInterval), platform::Repeats::yes,
        [](VQMediaSectionViewController& screen, platform::Timer&) { screen.updateRemainingTime(); });
    // Fills the line at once; the timer's first tick comes only after a whole interval.
    updateRemainingTime();
}

// The line stays empty when the display does not apply or the library is gone, and setting that
// empty value clears a time shown before. The title is written only when the line differs, but
// layout is requested on each call.
void VQMediaSectionViewController::updateRemainingTime()
{
    std::optional<std::string> line;
    if (remainingTimeDisplayApplies())
        if (const platform::Ref<VQPellucorViewController> library = libraryViewController()) line = library->remainingTimeToDisplay();
    const platform::Ref<VQMediaNavigationTitleView>& title = navigationTitleView();
    if (title->info() != line) title->setInfo(std::move(line));
    if (const platform::Ref<platform::NavigationController> navigation = navigationController())
        if (navigation->isViewLoaded()) navigation->view()->setNeedsLayout();
}

void VQMediaSectionViewController::viewDidLayoutSubviews()
{
    // Uses the field rather than navigationTitleView(), so that a layout pass does not create a
    // title view nobody asked for.
    if (_titleView) _titleView->setNeedsLayout();
}

void VQMediaSectionViewController::showArtist(const platform::Ref<platform::Object>& artist)
{
    if (const platform::Ref<VQPellucorViewController> library = libraryViewController()) library->showArtist(artist);
}

void VQMediaSectionViewController::showAlbum(const platform::Ref<platform::Object>& album)
{
    if (const platform::Ref<VQPellucorViewController> library = libraryViewController()) library->showAlbum(album);
}

const platform::Ref<VQMediaPlaceholderView>& VQMediaSectionViewController::placeholderView()
{
    if (!_placeholder) _placeholder = platform::make<VQMediaPlaceholderView>(platform::Rect{});
    return _placeholder;
}

// May be called repeatedly with the same value. The frame is taken from the view's bounds only
// when the placeholder is added, so showing it again while it is in place does not resize it.
void VQMediaSectionViewController::showPlaceholderLabel(bool show, bool /*animate*/)
{
    _placeholderShown = show;
    const platform::Ref<VQMediaPlaceholderView>& placeholder = placeholderView();
    if (!show) {
        placeholder->removeFromSuperview();
        return;
    }
    if (!placeholder->superview()) {
        placeholder->setFrame(view()->bounds());
        view()->addSubview(placeholder);
    }
    placeholder->setAlpha(1.0);
}

const platform::Ref<platform::ActivityIndicatorView>& VQMediaSectionViewController::loadingView()
{
    if (!_spinner) _spinner = platform::make<platform::ActivityIndicatorView>();
    return _spinner;
}

void VQMediaSectionViewController::showLoadingView(bool show)
{
    const platform::Ref<platform::ActivityIndicatorView>& spinner = loadingView();
    platform::RunLoop& loop = platform::RunLoop::main();
    // Cancelled for showing and hiding alike: hiding must stop a start still waiting, and showing
    // again must restart the delay rather than leave two starts queued.
    loop.cancelPerforms(*this, kSpinnerTag);
    if (!show) {
        spinner->stopAnimating();
        spinner->removeFromSuperview();
        return;
    }
    const platform::Rect box = view()->bounds();
    const platform::Rect frame = spinner->frame();
    // Centred and rounded down to whole points: in a 375 by 667 view, a 20 by 20 spinner goes to x
    // 177 (from 177.5) and y 323 (from 323.5).
    spinner->setFrame({std::floor((box.width - frame.width) / 2.0), std::floor((box.height - frame.height) / 2.0), frame.width, frame.height});
    // Added before it animates. If it is already there it is raised above views that were added
    // since.
    if (spinner->superview()) view()->bringSubviewToFront(*spinner);
    else view()->addSubview(spinner);
    // A load that ends within the delay never shows the spinner.
    loop.performAfterDelay<VQMediaSectionViewController>(*this, platform::secondsToDuration(spinnerDelay()),
                                                         [](VQMediaSectionViewController& screen) { screen.loadingView()->startAnimating(); },
                                                         kSpinnerTag);
}

// Replaces whatever preview this screen shows. Without an item or a player it returns before
// touching the current one.
void VQMediaSectionViewController::presentPreview(const platform::Ref<VQMediaAudioPlayerItem>& item, platform::View& anchor)
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    if (!item || !player) return;
    dismissPreviewPlayer(false);
    // unloadPreviewStartedHere compares this source with the screen, so it is set before the
    // player takes the item.
    item->setSource(this);
    player->loadItem(item);
    _previewBar = platform::make<VQTPreviewPlayerViewController>(item);
    _previewBar->setLibraryViewController(libraryViewController().get());
    _previewPopover = platform::make<platform::PopoverController>(platform::Ref<platform::ViewController>(_previewBar));
    // The screen owns the bar and the popover, and they keep these callbacks. A strong reference
    // in the callbacks would form a cycle that keeps all three alive.
    const platform::Weak<VQMediaSectionViewController> weak(this);
    _previewBar->setDismissAction([weak](bool animated) {
        if (const platform::Ref<VQMediaSectionViewController> screen = weak.lock()) screen->dismissPreviewPlayer(animated);
    });
    // Covers a popover that closes by itself; dismissPreviewPlayer removes this handler and clears
    // the fields on its own.
    _previewPopover->setDidDismiss([weak] {
        if (const platform::Ref<VQMediaSectionViewController> screen = weak.lock()) {
            screen->_previewBar = nullptr;
            screen->_previewPopover = nullptr;
        }
    });
    // Below the row when the bar fits there, else above it.
    const platform::Ref<platform::Window> window = anchor.window();
    const platform::Rect anchorInWindow = anchor.convertRectToView(anchor.bounds(), window.get());
    // Space between the row's lower edge and the window's: a window 800 high with the anchor
    // ending at 700 leaves 100. Without a window it counts as 0, which puts the popover above. An
    // upward arrow means the popover hangs below its anchor.
    const double below = window ? window->bounds().height - anchorInWindow.maxY() : 0.0;
    const std::uint64_t arrow =
        below >= VQTPreviewPlayerViewController::kPreferredHeight + 20.0 ? platform::PopoverArrow::up : platform::PopoverArrow::down;
    if (!_previewPopover->presentFromRect(anchor.bounds(), anchor, arrow, true)) _previewPopover = nullptr;
}

// Closes only the popover; the player keeps its item, and callers that want it gone unload it
// themselves.
void VQMediaSectionViewController::dismissPreviewPlayer(bool animated)
{
    if (!_previewPopover) return;
    // The local reference keeps the popover alive until dismiss returns, although the field has
    // already been given up.
    const platform::Ref<platform::PopoverController> popover = std::move(_previewPopover);
    _previewBar = nullptr;
    // The handler clears _previewBar and _previewPopover. Were it to run late, it would wipe the
    // preview that presentPreview puts there right after this call.
    popover->setDidDismiss({});
    popover->dismiss(animated);
}

// False as well when there is no library, when its queue is of another kind than
// VQMediaQueueDataSource, or for a null object.
bool VQMediaSectionViewController::hostQueueContains(const platform::Object* mediaObject) const
{
    const platform::Ref<VQPellucorViewController> library = libraryViewController();
    auto* queue = library ? dynamic_cast<VQMediaQueueDataSource*>(library->queueDataSource().get()) : nullptr;
    return queue && mediaObject && queue->containsMediaObject(mediaObject);
}

bool VQMediaSectionViewController::hostHistoryContains(const platform::Object* mediaObject) const
{
    const platform::Ref<VQPellucorViewController> library = libraryViewController();
    auto* history = library ? dynamic_cast<VQMediaHistoryDataSource*>(library->historyDataSource().get()) : nullptr;
    return history && mediaObject && history->containsMediaObject(mediaObject);
}

// Returns true only if the bar was showing this very object and has been closed; in every other
// case the preview is left as it is.
bool VQMediaSectionViewController::dismissPreviewPlayerShowing(const platform::Object* object)
{
    if (!_previewBar || !object || !_previewBar->audioPlayerItem() || !_previewBar->audioPlayerItem()->isMediaObjectEqualTo(object)) return false;
    dismissPreviewPlayer(false);
    return true;
}

// A preview that is playing goes on; one in any other player state is unloaded, provided this
// screen started it.
void VQMediaSectionViewController::unloadStillPreviewStartedHere()
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    if (player && player->state() != VQMediaAudioPlayer::kStatePlaying) unloadPreviewStartedHere();
}

// Scrolling shows up as a change of the list's bounds origin, but bounds also change with the
// size. The last y is remembered to tell them apart: a move from 0 to 40 unloads a still preview,
// while a new width at y 40 does nothing. The offset is shared with the callback because it must
// outlive this call, and both views are held weakly so the observation keeps neither alive.
platform::Observation VQMediaSectionViewController::unloadStillPreviewWhenScrolled(platform::View& list)
{
    auto lastOffset = std::make_shared<double>(list.bounds().y);
    const platform::Weak<VQMediaSectionViewController> screen(this);
    const platform::Weak<platform::View> scrolled(&list);
    return list.observe(platform::KeyPath(platform::View::kBounds.name()), platform::Observe::none, [screen, scrolled, lastOffset](const platform::Change&) {
        const platform::Ref<VQMediaSectionViewController> owner = screen.lock();
        const platform::Ref<platform::View> view = scrolled.lock();
        if (!owner || !view || view->bounds().y == *lastOffset) return;
        *lastOffset = view->bounds().y;
        owner->unloadStillPreviewStartedHere();
    });
}

void VQMediaSectionViewController::unloadPreviewStartedHere()
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const platform::Ref<VQMediaAudioPlayerItem> current = player ? player->currentItem() : nullptr;
    // The player is shared, so an item that another screen loaded must stay.
    if (current && current->source().get() == this) player->unloadCurrentItem();
}

// Works as a toggle: asking for the song the player already holds closes the preview and unloads
// it, whichever screen loaded it. An object that is not a MediaItem is ignored.
void VQMediaSectionViewController::previewSong(platform::View& cell, const platform::Ref<platform::Object>& song)
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const platform::Ref<platform::MediaItem> item = platform::dynamicRefCast<platform::MediaItem>(song);
    if (!player || !item) return;
    if (const platform::Ref<VQMediaAudioPlayerItem>& current = player->currentItem(); current && current->isMediaObjectEqualTo(item.get())) {
        dismissPreviewPlayer(true);
        player->unloadCurrentItem();
        return;
    }
    auto preview = platform::make<VQMediaItemAudioPlayerItem>(item);
    // Set before presentPreview, which hands the item to the player.
    preview->setPlayWhenLoaded(true);
    auto* row = dynamic_cast<VQMediaObjectCell*>(&cell);
    // The popover points at the row's menu button when the cell is a VQMediaObjectCell, else at
    // the whole cell.
    presentPreview(preview, row ? static_cast<platform::View&>(*row->contextMenuButton()) : cell);
}

bool VQMediaSectionViewController::isInTabBarMoreViewController() const
{
    const platform::Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation) return false;
    for (const platform::Ref<platform::ViewController>& screen : navigation->viewControllers())
        if (dynamic_cast<VQMediaTabBarMoreViewController*>(screen.get())) return true;
    return false;
}

// An explicit key wins. Otherwise the key comes from the class name and the navigation title, so
// the title should be the same when restoring as it was when saving.
std::string VQMediaSectionViewController::stateKey()
{
    if (_statePersistenceKey) return *_statePersistenceKey;
    return VQMediaStateStore::derivedKey(classInfo().name(), navigationItem()->title());
}

void VQMediaSectionViewController::initiateSaveState()
{
    platform::StateArchive archive;
    const bool keep = saveState(archive);
    // The store is called even when saveState returns false; the flag carries that answer, so an
    // unwanted state is not silently skipped here.
    VQMediaStateStore::store(stateKey(), classInfo().name(), archive, keep);
}

void VQMediaSectionViewController::initiateRestoreState()
{
    restoreState(VQMediaStateStore::stored(stateKey(), classInfo().name()));
}

// The order matters: the new bar is made first, then given the text of the search display's bar,
// and only then placed by updateSearchNavigationItem.
void VQMediaSectionViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    setupSearchBar(displayMode());
    const platform::Ref<VQMediaSourceViewController> source = sourceViewController();
    if (source && source->searchController() && source->searchController()->searchBar())
        _searchBar->setText(source->searchController()->searchBar()->text());
    updateSearchNavigationItem();
}

void VQMediaSectionViewController::displayModeDidChange()
{
    // The bar's width and resizing depend on the mode, so it is made anew before the item that may
    // hold it.
    setupSearchBar(displayMode());
    updateSearchNavigationItem();
}

void VQMediaSectionViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    platform::ViewController::traitCollectionDidChange(previous);
    // Only the horizontal size class decides where the search bar goes; other trait changes keep
    // the present bar and its text.
    if (previous == horizontalSizeClass()) return;
    setupSearchBar(displayMode());
    updateSearchNavigationItem();
}

void VQMediaSectionViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    initiateSaveState();
    // Stopped so that a hidden screen does not keep updating its title;
    // scheduleRemainingTimeUpdateTimer starts a new one.
    if (_remainingTimeUpdateTimer) _remainingTimeUpdateTimer->invalidate();
    _remainingTimeUpdateTimer.reset();
}

// Safe to call on each layout: equal insets return early and leave the scroll position alone.
// Without adjustment all insets are zero, which also takes back a bottom inset set earlier.
void VQMediaSectionViewController::applyScrollInsets(platform::View& list) const
{
    const platform::EdgeInsets wanted = _shouldAdjustScrollInsets ? platform::EdgeInsets{0.0, 0.0, bottomInset(), 0.0} : platform::EdgeInsets{};
    if (platform::ScrollableContent::contentInset(list) == wanted) return;
    // Read before the inset changes, as that may move the content. A list at offset 0 is put back
    // to its top, while one scrolled to 120 is not repositioned here.
    const bool atTop = platform::ScrollableContent::contentOffset(list) <= 0.0;
    platform::ScrollableContent::setContentInset(list, wanted);
    if (atTop) platform::ScrollableContent::setContentOffset(list, -wanted.top);
}
