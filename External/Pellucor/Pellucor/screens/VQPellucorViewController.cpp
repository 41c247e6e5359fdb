/*
 * Runs the media library: one container controller per source, of which the current one fills the
 * content view. Loading the view restores the saved style, display mode and source; after that
 * setCurrentSource changes the source and showSourceViewController swaps the pages. Layout passes
 * of the root view pick the width class, which the current container receives. An animated display
 * mode change lays two picture covers over the library, and the begin, animate and finish methods,
 * called in that order, carry it to the new look. External control commands go to the current
 * container, queue changes to the delegate.
 */
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Pellucor/look/VQTThemeImages.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQDeviceExtensions.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Pellucor/screens/VQTHistorySourceViewController.h"
#include "Pellucor/screens/VQTSpotifySourceViewController.h"
#include "Pellucor/screens/VQTVideosSourceViewController.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"
#include "Pellucor/streaming/QBCSpotifySessionManager.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewSnapshot.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/View.h"

#include <algorithm>

const platform::ClassInfo& VQPellucorViewController::staticClassInfo()
{
    // The property's key is the one setCurrentSource announces its changes under, so the two must
    // stay the same for observers.
    static const auto info =
        platform::ClassInfo::describe<VQPellucorViewController>("VQPellucorViewController",
                                                                VQMediaViewController::staticClassInfo())
            .readOnly(kCurrentSource, &VQPellucorViewController::currentSource);
    return info;
}

QB_REGISTER_CLASS(VQPellucorViewController);

namespace {

/// The container class, name and style prefix of each source tag.
platform::Ref<VQMediaSourceViewController> makeContainer(std::int32_t tag)
{
    switch (tag) {
    case VQPellucorViewController::kSourceMusicLibrary: return platform::make<VQiTunesSourceViewController>();
    case VQPellucorViewController::kSourceStreaming: return platform::make<VQTSpotifySourceViewController>();
    case VQPellucorViewController::kSourceVideos: return platform::make<VQTVideosSourceViewController>();
    case VQPellucorViewController::kSourceHistory: return platform::make<VQTHistorySourceViewController>();
    // The constructor uses the result without a null check, so each tag from kSourceMusicLibrary
    // to kSourceHistory needs a case above.
    default: return nullptr;
    }
}

const char* containerName(std::int32_t tag)
{
    // Tags count from one: tag 1 reads entry 0, "iTunes", and tag 4 reads "History". Nothing
    // checks the range here, so callers must pass a known tag.
    static constexpr const char* kNames[] = {"iTunes", "Spotify", "Videos", "History"};
    return kNames[tag - 1];
}

const char* themePrefix(std::int32_t tag)
{
    // Same order as the names above. The prefix goes into the container's source item and also
    // picks the tint of the source's mark in the chooser.
    static constexpr const char* kPrefixes[] = {"itunes", "spotify", "videos", "history"};
    return kPrefixes[tag - 1];
}

/// The library's root view: each layout pass fits the current container's width class to the
/// size the library has now.
class LibraryRootView final : public platform::View {
public:
    LibraryRootView(VQPellucorViewController& owner, platform::Rect frame) : platform::View(frame), _owner(&owner) {}
    void layoutSubviews() override
    {
        // The view may outlive the library, hence the weak reference: a late layout pass then does
        // nothing.
        if (const platform::Ref<VQPellucorViewController> owner = _owner.lock()) owner->updateOverrideTraitCollection(bounds().size());
    }

private:
    platform::Weak<VQPellucorViewController> _owner;
};

/// The list layouts' defaults, registered when the class is first used (not when the library
/// loads: a program that only answers its command line touches no settings).
void registerContentLayoutDefaults()
{
    // A static inside a function is initialised once, so further libraries register nothing again.
    [[maybe_unused]] static const bool registered = [] {
        for (const char* key : VQPellucorViewController::kContentLayoutSettings)
            platform::Defaults::standard().registerDefaults({{key, platform::Value(std::int64_t{1})}});
        return true;
    }();
}

}  // namespace

VQPellucorViewController::VQPellucorViewController(std::vector<std::int32_t> sources)
    : _sources(std::move(sources)), _activeSources(_sources), _currentSource(_sources.empty() ? 0 : _sources.front())
{
    registerContentLayoutDefaults();
    // Walks the tags rather than the list, so containers stand in tag order and a repeated tag
    // makes only one: sources {3, 1, 3} give containers 1 and 3, while the current source starts
    // as 3.
    for (std::int32_t tag = kSourceMusicLibrary; tag <= kSourceHistory; ++tag) {
        if (std::find(_sources.begin(), _sources.end(), tag) == _sources.end()) continue;
        const platform::Ref<VQMediaSourceViewController> container = makeContainer(tag);
        container->setLibraryViewController(this);
        const platform::Ref<VQMediaSourceItem>& item = container->sourceItem();
        item->setName(platform::LocalizedStrings::main().localizedString(containerName(tag)));
        item->setTag(tag);
        item->setThemePrefix(themePrefix(tag));
        container->setTitle(item->name());
        _containers.push_back(container);
    }
}

VQPellucorViewController::~VQPellucorViewController() = default;

platform::Ref<VQMediaSourceViewController> VQPellucorViewController::viewControllerForSource(std::int64_t tag) const
{
    // Searches by the tag stored in each container's item. A tag the library was not built with
    // gives null, and setCurrentSource then shows no new page.
    for (const platform::Ref<VQMediaSourceViewController>& container : _containers)
        if (container->sourceItem()->tag() == tag) return container;
    return nullptr;
}

std::vector<platform::Ref<VQPellucorSourceSwitchItem>> VQPellucorViewController::sourceSwitcherItems() const
{
    // The chooser has its own labels: the first source reads "My Music" here, while its container
    // is titled "iTunes". Both tables are indexed by tag - 1 and must keep the tag order.
    static constexpr const char* kNames[] = {"My Music", "Spotify", "Videos", "History"};
    static constexpr const char* kImages[] = {"source-itunes", "source-spotify", "source-videos", "source-history"};
    std::vector<platform::Ref<VQPellucorSourceSwitchItem>> items;
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    for (std::int32_t tag = kSourceMusicLibrary; tag <= kSourceHistory; ++tag) {
        // Only active sources get a row, in tag order whatever the order of _activeSources: {3, 1}
        // lists 1 first.
        if (std::find(_activeSources.begin(), _activeSources.end(), tag) == _activeSources.end()) continue;
        auto item = platform::make<VQPellucorSourceSwitchItem>();
        item->setName(platform::LocalizedStrings::main().localizedString(kNames[tag - 1]));
        // Each source's mark in the source's own tint.
        const platform::Ref<platform::Color> tint = theme ? theme->tintColorForPrefix(themePrefix(tag)) : nullptr;
        // Without a theme, or a tint for this prefix, the picture is used in its own colours.
        item->setImage(tint ? VQTThemeImages::templateImageNamed(kImages[tag - 1], *tint) : VQTThemeImages::imageNamed(kImages[tag - 1]));
        item->setCurrentSource(tag == _currentSource);
        item->setTag(tag);
        items.push_back(item);
    }
    return items;
}

platform::Ref<platform::View> VQPellucorViewController::contentView()
{
    // Called for its effect: it loads the view if needed, and loadView makes _contentView. Loading
    // also restores the state, so the current container may have changed when this returns.
    view();
    return _contentView;
}

platform::Ref<platform::NavigationController> VQPellucorViewController::contentNavigationController() const
{
    // Null also comes back when the selected tab is not a navigation controller, because the cast
    // below then fails.
    if (!_currentContainer || !_currentContainer->tabController()) return nullptr;
    return platform::dynamicRefCast<platform::NavigationController>(_currentContainer->tabController()->selectedViewController());
}

void VQPellucorViewController::loadView()
{
    auto root = platform::make<LibraryRootView>(*this, platform::Rect{0.0, 0.0, 320.0, 568.0});
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const platform::Ref<platform::Color> ground = theme ? theme->viewBackgroundColor() : nullptr) root->setBackgroundColor(ground);
    if (platform::DeviceProfile::current().isTablet()) root->layer()->setCornerRadius(5.0);
    // Keeps the pages inside the root's bounds and, on a tablet, inside its rounded corners.
    root->setClipsToBounds(true);
    setView(root);
    _contentView = platform::make<platform::View>();
    _contentView->setOpaque(false);
    // The constraints below alone decide the frame; constraints made from the autoresizing mask
    // would conflict with them.
    _contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(_contentView);
    root->addConstraintsWithVisualFormat("V:|[contentView]|", {{"contentView", _contentView}});
    root->addConstraintsWithVisualFormat("H:|[contentView]|", {{"contentView", _contentView}});
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { themeDidChange(); });
}

void VQPellucorViewController::viewDidLoad()
{
    VQMediaViewController::viewDidLoad();
    // Comes after loadView has made the content view, which the restored source's page is placed
    // in.
    initiateRestoreState();
}

void VQPellucorViewController::updateOverrideTraitCollection(platform::Size size)
{
    // A library that covers less than half the screen, or (but on the largest tablets) less
    // than the screen's width, lays its lists out compact. Out of any window it keeps the
    // traits it had: it is about to be shown again in the place it had, and a layout pass
    // there comes only when its size changes.
    if (!isViewLoaded() || !view()->window()) return;
    const double screenWidth = platform::Screen::mainSize().width;
    // On a screen 1024 wide, a library 500 wide is compact, as 500 < 512. One of 700 by 1000 is
    // compact too, except on the largest tablets, because its longer side is under 1024. One of
    // 700 by 1024 is not.
    const bool compact = size.width < screenWidth / 2.0 || (!vq_deviceIsiPadPro() && std::max(size.width, size.height) < screenWidth);
    // An empty value means no override. It is kept in a member because showSourceViewController
    // hands it to the next container and the display mode transition puts it back after its
    // picture.
    _overrideTraits = compact ? std::optional(platform::UserInterfaceSizeClass::compact) : std::nullopt;
    if (_currentContainer) _currentContainer->setOverrideHorizontalSizeClass(_overrideTraits);
}

void VQPellucorViewController::viewWillAppear(bool animated)
{
    VQMediaViewController::viewWillAppear(animated);
    // The width class and the tab bar are brought up to date before the container hears that it
    // will appear.
    updateOverrideTraitCollection(view()->bounds().size());
    if (_currentContainer) _currentContainer->updateTabBar();
    // The container's appearance calls are passed on by hand, here and in the three methods that
    // follow; each hands over the container that is current at that moment.
    _containerAppearance.willAppear(_currentContainer.get(), animated);
}

void VQPellucorViewController::viewDidAppear(bool animated)
{
    VQMediaViewController::viewDidAppear(animated);
    _containerAppearance.didAppear(_currentContainer.get(), animated);
    // With several sources, the chooser opens by itself the first time only.
    platform::Defaults& defaults = platform::Defaults::standard();
    // With several sources switched off, nothing is recorded, so the chooser can still open by
    // itself the first time the library appears after they are switched on.
    if (defaults.boolForKey(kHasUserSeenSourceSwitcherSetting) || !defaults.boolForKey(kMultipleSourcesEnabledKey)) return;
    if (_currentContainer) _currentContainer->showSourceSwitcher();
    defaults.setBoolForKey(true, kHasUserSeenSourceSwitcherSetting);
}

void VQPellucorViewController::viewWillDisappear(bool animated)
{
    VQMediaViewController::viewWillDisappear(animated);
    _containerAppearance.willDisappear(_currentContainer.get(), animated);
}

void VQPellucorViewController::viewDidDisappear(bool animated)
{
    VQMediaViewController::viewDidDisappear(animated);
    _containerAppearance.didDisappear(_currentContainer.get(), animated);
}

void VQPellucorViewController::themeDidChange()
{
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Before the view is loaded there is nothing to recolour, as loadView reads the theme itself.
    if (!theme || !isViewLoaded()) return;
    if (const platform::Ref<platform::Color> ground = theme->viewBackgroundColor()) view()->setBackgroundColor(ground);
}

void VQPellucorViewController::setActiveSources(const std::vector<std::int32_t>& tags)
{
    // The comparison includes the order, so {1, 2} after {2, 1} counts as a change. An empty list
    // is ignored, which keeps tags.front() below valid.
    if (tags.empty() || tags == _activeSources) return;
    _activeSources = tags;
    const platform::Value stored = platform::Defaults::standard().objectForKey(kCurrentSourceSetting);
    // The user's stored choice wins if it is among the new tags.
    if (stored.isNumber() && std::find(tags.begin(), tags.end(), stored.toInt()) != tags.end())
        setCurrentSource(stored.toInt(), false, true);
    else
        setCurrentSource(tags.front(), false, false);
}

void VQPellucorViewController::setCurrentSource(std::int32_t tag, bool animate, bool overrideDefault)
{
    // Observers hear only of a real change. The steps below run even for the same tag, since the
    // constructor sets the current source without showing it and the first call still has to bring
    // up its page.
    if (tag != _currentSource) {
        willChangeValueForKey(kCurrentSource);
        _currentSource = tag;
        didChangeValueForKey(kCurrentSource);
    }
    for (const platform::Ref<VQMediaSourceViewController>& container : _containers)
        container->sourceItem()->setCurrentSource(container->sourceItem()->tag() == tag);
    if (const platform::Ref<VQMediaSourceViewController> container = viewControllerForSource(tag))
        showSourceViewController(container, animate);
    platform::Defaults& defaults = platform::Defaults::standard();
    // Only a choice meant to last is stored; setActiveSources passes false for its fallback.
    if (overrideDefault) defaults.setObjectForKey(platform::Value(std::int64_t{tag}), kCurrentSourceSetting);
    if (tag == kSourceStreaming) defaults.setBoolForKey(true, kHasUserSeenSpotifySourceSetting);
}

void VQPellucorViewController::showSourceViewController(const platform::Ref<VQMediaSourceViewController>& container, bool animate)
{
    if (container == _currentContainer) return;
    // May load the view, whose restored state calls this method again from inside; the second
    // check below catches the case where that call has shown this very container.
    const platform::Ref<platform::View> content = contentView();
    if (container == _currentContainer) return;  // loading the view restored the state and showed it
    const platform::Ref<platform::View> page = container->view();
    // Only the current container follows display mode changes, so one that was out of sight
    // catches up here.
    container->setDisplayMode(displayMode());
    const platform::Ref<VQMediaSourceViewController> old = _currentContainer;
    // The first container has nothing to fade from, so it is placed at once even when animation is
    // asked for.
    const bool fade = animate && old;
    // Containers come and go with their callbacks only while the library is on screen; off
    // screen the one shown hears of it when the library appears.
    if (fade) page->setAlpha(0.0);
    else if (old)
        takeChildOffScreen(*old, false, [&old, &content] {
            old->view()->removeFromSuperview();
            old->removeFromParentViewController();
            // The content view holds only the constraints of its page, so clearing them all makes
            // room for the new page's.
            content->removeConstraints(content->constraints());
        });
    page->setTranslatesAutoresizingMaskIntoConstraints(false);
    addChildViewController(container);
    container->setOverrideHorizontalSizeClass(_overrideTraits);
    const auto place = [&content, &page] {
        content->addSubview(page);
        content->addConstraintsWithVisualFormat("V:|[view]|", {{"view", page}});
        content->addConstraintsWithVisualFormat("H:|[view]|", {{"view", page}});
    };
    // Set before the new page goes on screen, so calls that arrive during its appearance already
    // find the new container.
    _currentContainer = container;
    if (!fade) {
        // A page brought back before its own fade-out has ended may still be transparent.
        page->setAlpha(1.0);
        putChildOnScreen(*container, animate, place);
    } else {
        // Both finish their transitions when the fade is over.
        if (isOnScreen()) container->beginAppearanceTransition(true, true);
        // The new page goes on top, still at alpha 0, and both pages share the content view until
        // the fade ends.
        place();
        const platform::Ref<platform::View> leaving = old->view();
        old->beginAppearanceTransition(false, true);
        platform::View::animate(kSourceFadeSeconds, [leaving, page] {
            leaving->setAlpha(0.0);
            page->setAlpha(1.0);
        }, [old, container, leaving](bool) {
            old->removeFromParentViewController();
            leaving->removeFromSuperview();
            // The page is kept for the next time its source is picked, so it must not stay
            // transparent.
            leaving->setAlpha(1.0);
            // Another switch or the library's own disappearance may have moved either container on
            // during the fade, so a transition is ended only if it is still under way in that
            // direction.
            if (old->appearance() == Appearance::disappearing) old->endAppearanceTransition();
            if (container->appearance() == Appearance::appearing) container->endAppearanceTransition();
        });
    }
}

void VQPellucorViewController::restoreState(const platform::StateArchive&)
{
    // The archive is not read; everything restored here comes from the settings.
    platform::Defaults& defaults = platform::Defaults::standard();
    setThemeStyle(defaults.integerForKey(kThemeStyleSetting));
    setDisplayMode(static_cast<std::int32_t>(defaults.integerForKey(kDisplayModeSetting)));
    const platform::Value stored = defaults.objectForKey(kCurrentSourceSetting);
    std::int32_t source = stored.isNumber() ? stored.toInt() : kSourceMusicLibrary;
    const platform::Ref<QBCSpotifySessionManager> streaming = QBCSpotifySessionManager::sharedManager();
    const bool streamingValid = streaming && streaming->isSessionValid();
    // The streaming source needs a valid session, and another source must be one of the three
    // other known tags. Whatever fails falls back to the music library, as does a missing or
    // non-numeric setting.
    if (source == kSourceStreaming ? !streamingValid : (source != kSourceMusicLibrary && source != kSourceVideos && source != kSourceHistory))
        source = kSourceMusicLibrary;
    // Passes true, so a fallback source also replaces the stored one.
    setCurrentSource(source, false, true);
}

void VQPellucorViewController::setDisplayMode(std::int32_t mode)
{
    if (mode == displayMode()) return;
    VQMediaViewController::setDisplayMode(mode);
    // Other containers are left alone; showSourceViewController gives them the mode when they are
    // shown.
    if (_currentContainer) _currentContainer->setDisplayMode(mode);
}

void VQPellucorViewController::toggleDisplayMode()
{
    if (const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    // Mode 1 goes to 0, and whatever else goes to 1. The delegate is told afterwards, when the
    // covers for the transition are in place.
    setDisplayMode(displayMode() == 1 ? 0 : 1, true);
    if (_delegate) _delegate->libraryDidChangedDisplayMode(*this);
}

void VQPellucorViewController::toggleTheme()
{
    // Style 0 goes to 1; 1 and unknown values go to 0.
    setThemeStyle(themeStyle() == 0 ? 1 : 0);
}

std::optional<std::string> VQPellucorViewController::remainingTimeToDisplay()
{
    if (!_delegate) return std::nullopt;
    std::string line = _delegate->remainingTimeToDisplay(*this);
    // An empty line from the delegate counts as nothing to display, the same as having no
    // delegate.
    if (line.empty()) return std::nullopt;
    return line;
}

void VQPellucorViewController::togglePreviewMode()
{
    platform::Defaults& defaults = platform::Defaults::standard();
    const bool wasOn = defaults.boolForKey(kPreviewModeEnabledKey);
    defaults.setBoolForKey(!wasOn, kPreviewModeEnabledKey);
    // Only switching the mode off stops the player; switching it on leaves the player alone.
    if (wasOn)
        if (const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

bool VQPellucorViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    // These four names must match those in performAction. Other actions are the base class's to
    // answer.
    return action == "cancel:" || action == "toggleDisplayMode:" || action == "toggleTheme:" || action == "togglePreviewMode:" ||
           VQMediaViewController::canPerformAction(action, sender);
}

void VQPellucorViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == "cancel:") cancel();
    else if (action == "toggleDisplayMode:") toggleDisplayMode();
    else if (action == "toggleTheme:") toggleTheme();
    else if (action == "togglePreviewMode:") togglePreviewMode();
    else VQMediaViewController::performAction(action, sender);
}

std::int64_t VQPellucorViewController::themeStyle() const
{
    // Read from the settings each time, with no copy in the library that could fall out of step.
    return platform::Defaults::standard().integerForKey(kThemeStyleSetting);
}

void VQPellucorViewController::setThemeStyle(std::int64_t style)
{
    // Only the two known styles install a theme; another value is kept as it is.
    if (style == 0 || style == 1) VQPellucorThemeManager::sharedManager().setTheme(VQPellucorThemeManager::themeForStyle(style));
    platform::Defaults::standard().setObjectForKey(platform::Value(style), kThemeStyleSetting);
}

std::int64_t VQPellucorViewController::selectedTabTag() const
{
    // With no container the answer is -1.
    return _currentContainer ? _currentContainer->selectedTabTag() : -1;
}

platform::Ref<platform::Image> VQPellucorViewController::snapshotWithoutLists(bool opaque)
{
    // The lists are left out of the picture: the new look's lists are laid out anew anyway.
    platform::Ref<platform::View> list;
    if (_currentContainer && _currentContainer->tabController()) {
        const platform::Ref<platform::ViewController> visible = _currentContainer->tabController()->visibleViewController();
        const auto navigation = platform::dynamicRefCast<platform::NavigationController>(visible);
        const platform::Ref<platform::ViewController> top = navigation ? navigation->topViewController() : visible;
        // Finds the list actually showing: the top controller if the visible one is a navigation
        // controller, else the visible one itself. A view that is not loaded yet is left so, as it
        // cannot be in the picture.
        if (top && top->isViewLoaded()) list = top->view();
    }
    // Remembered so that a list hidden before the picture stays hidden after it.
    const bool wasHidden = list && list->isHidden();
    if (list) list->setHidden(true);
    const platform::Ref<platform::Window> window = view()->window();
    // Outside a window the device's screen scale stands in for the window's.
    const double scale = window ? window->scale() : platform::DeviceProfile::current().screenScale;
    platform::Ref<platform::Image> picture = platform::snapshotOfView(*view(), opaque, scale);
    if (list) list->setHidden(wasHidden);
    return picture;
}

void VQPellucorViewController::setDisplayMode(std::int32_t mode, bool animate)
{
    platform::Ref<platform::Image> before;
    // Has to be taken before the mode changes, or the cover would show the new look instead of the
    // old.
    if (animate) before = snapshotWithoutLists(false);
    const platform::Rect noted = view()->bounds();
    setDisplayMode(mode);
    if (!animate) return;
    const auto makeCover = [](platform::Rect frame) {
        auto cover = platform::make<platform::ImageView>(frame);
        cover->setContentMode(platform::ContentMode::scaleToFill);
        cover->layer()->setCornerRadius(kSnapshotCornerRadius);
        cover->setClipsToBounds(true);
        return cover;
    };
    const platform::Ref<platform::ImageView> old = makeCover(noted);
    old->setImage(before);
    view()->addSubview(old);
    const platform::Ref<platform::ImageView> next = makeCover(view()->bounds());
    next->setAlpha(0.0);
    // The cover for the new look waits, transparent and still without a picture, beneath the old
    // one. willAnimateDisplayModeTransition gives it its picture.
    view()->insertSubviewBelow(next, *old);
    _animationView1 = old;
    _animationView2 = next;
}

void VQPellucorViewController::willBeginDisplayModeTransition()
{
    _inDisplayModeTransition = true;
    const platform::Ref<platform::View> old = _animationView1;
    // There is no old cover after a change without animation, and then only the flag is set.
    if (!old) return;
    // The mode has already changed by now, so it names the look being entered: 0 is the popover,
    // and other values take the full-screen time.
    const double seconds = displayMode() == 0 ? kFadeOutToPopoverSeconds : kFadeOutToFullScreenSeconds;
    platform::View::animate(seconds, [old] { old->setAlpha(0.0); }, [self = platform::Weak<VQPellucorViewController>(this), old](bool) {
        old->removeFromSuperview();
        // The library may be gone when the fade ends, or a new change may have put another cover
        // in the member; only this fade's own cover is cleared.
        if (const platform::Ref<VQPellucorViewController> library = self.lock())
            if (library->_animationView1 == old) library->_animationView1 = nullptr;
    });
}

void VQPellucorViewController::willAnimateDisplayModeTransition()
{
    const platform::Ref<VQMediaSourceViewController> container = _currentContainer;
    if (container) {
        // Gives the container the new look's width class for the picture only: regular for mode 1,
        // compact otherwise. The last line of the method restores the override the layout had
        // chosen.
        container->setOverrideHorizontalSizeClass(displayMode() == 1 ? platform::UserInterfaceSizeClass::regular
                                                                     : platform::UserInterfaceSizeClass::compact);
        container->updateTabBar();
        if (container->tabController()) container->tabController()->tabBar()->updateItemButtonsAppearance();
    }
    platform::Ref<platform::Image> after;
    // Without animation the new layout is in place at once, so the picture does not catch it
    // halfway.
    platform::View::performWithoutAnimation([&] { after = snapshotWithoutLists(true); });
    // Hidden only after the picture is taken, so that the covers stand in for the tabs;
    // didFinishDisplayModeTransition shows them again.
    if (container && container->tabController()) container->tabController()->view()->setHidden(true);
    if (const auto cover = platform::dynamicRefCast<platform::ImageView>(_animationView2)) {
        // The library may have changed size since the cover was made, so it takes the bounds of
        // now.
        cover->setFrame(view()->bounds());
        cover->setImage(after);
        const platform::Ref<platform::View> next = _animationView2;
        const bool toPopover = displayMode() == 0;
        // Only the way to the popover waits before fading in; the way to full screen starts with a
        // delay of 0.
        platform::View::animate(toPopover ? kFadeInToPopoverSeconds : kFadeInToFullScreenSeconds, [next] { next->setAlpha(1.0); }, {},
                                toPopover ? kFadeInToPopoverDelay : 0.0);
    }
    if (container) container->setOverrideHorizontalSizeClass(_overrideTraits);
}

void VQPellucorViewController::didFinishDisplayModeTransition()
{
    _inDisplayModeTransition = false;
    if (const platform::Ref<VQMediaSourceViewController> container = _currentContainer) {
        container->updateTabBar();
        // Undoes the hiding done in willAnimateDisplayModeTransition; if this method is not
        // called, the tabs stay out of sight.
        if (container->tabController()) container->tabController()->view()->setHidden(false);
    }
    themeDidChange();
}

void VQPellucorViewController::cancel()
{
    if (const platform::Ref<platform::PopoverController> popover = presentingPopoverController())
        if (popover->isPopoverVisible() && popover->contentViewController().get() == this) popover->dismiss(true);
    _presented = false;
    if (_delegate) _delegate->libraryDidClose(*this);
}

void VQPellucorViewController::passToCurrentContainer(void (VQPellucorExternalControl::*command)())
{
    // The seven external controls below all take this route. The local reference keeps the
    // container alive for the whole command even if the command changes the source, and without a
    // container the command is dropped.
    if (const platform::Ref<VQMediaSourceViewController> container = _currentContainer) (container.get()->*command)();
}

void VQPellucorViewController::externalControlDown()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlDown);
}

void VQPellucorViewController::externalControlUp()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlUp);
}

void VQPellucorViewController::externalControlBack()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlBack);
}

void VQPellucorViewController::externalControlSelect()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlSelect);
}

void VQPellucorViewController::externalControlNextTab()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlNextTab);
}

void VQPellucorViewController::externalControlPreviousTab()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlPreviousTab);
}

void VQPellucorViewController::externalControlTogglePreview()
{
    passToCurrentContainer(&VQPellucorExternalControl::externalControlTogglePreview);
}

void VQPellucorViewController::addMediaObjectToQueue(const platform::Ref<platform::Object>& object)
{
    // A single object travels as a list of one, so the delegate has just one call to handle; null
    // is ignored.
    if (object) addMediaObjectsToQueue({platform::Value(object)});
}

void VQPellucorViewController::removeMediaObjectFromQueue(const platform::Ref<platform::Object>& object)
{
    if (object) removeMediaObjectsFromQueue({platform::Value(object)});
}

void VQPellucorViewController::addMediaObjectsToQueue(const platform::ValueArray& objects)
{
    // The library keeps no queue of its own here. The delegate receives the objects, and is not
    // called for an empty list.
    if (_delegate && !objects.empty()) _delegate->libraryViewControllerAddMediaObjectsToQueue(*this, objects);
}

void VQPellucorViewController::removeMediaObjectsFromQueue(const platform::ValueArray& objects)
{
    // Same rule as for adding: without a delegate or objects, nothing happens.
    if (_delegate && !objects.empty()) _delegate->libraryViewControllerRemoveMediaObjectsFromQueue(*this, objects);
}
