/*
 * Holds one source's screens: a tab bar controller with a navigation stack per tab, and beside it
 * a drawer that can take over the queue's stack. The tab list and the drawer's toggle both depend
 * on the window's shape and the display mode, so the queue moves between tab and drawer when these
 * change. The appearance methods pass their calls on to the tabs and to the drawer's child, and
 * external control goes to the selected tab's screen or the More list. Until loadView has made the
 * tab controller, the tab, theme and toggle updates return without effect.
 */
#include "Pellucor/screens/VQMediaSourceViewController.h"

#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Pellucor/screens/VQMediaQueueButton.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTThemeImages.h"
#include "Pellucor/screens/VQMediaItemsContainerView.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <algorithm>

using platform::Ref;

namespace {

/// The container's own view: each layout pass lets the container fit its tabs to the width
/// class the view now has.
class ContainerView final : public platform::View {
public:
    // The owner is held weakly, so a layout pass that comes after the controller has gone finds no
    // owner and does nothing.
    explicit ContainerView(VQMediaSourceViewController& owner) : _owner(&owner) {}
    void layoutSubviews() override
    {
        if (const Ref<VQMediaSourceViewController> owner = _owner.lock()) owner->updateTabBar();
    }

private:
    platform::Weak<VQMediaSourceViewController> _owner;
};

}  // namespace

const platform::ClassInfo& VQMediaSourceViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaSourceViewController>("VQMediaSourceViewController",
                                                                                        VQMediaViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaSourceViewController);

VQMediaSourceViewController::VQMediaSourceViewController() = default;

VQMediaSourceViewController::~VQMediaSourceViewController()
{
    // Cuts the link back, in case the tab controller is held elsewhere and outlives this
    // container.
    if (_tabController) _tabController->setDelegate(nullptr);
}

const Ref<VQMediaSourceItem>& VQMediaSourceViewController::sourceItem()
{
    // Made on first use, so the name, tag and theme prefix can be set before the view exists.
    // loadView builds the style names of the bars and the queue button from the prefix, so it has
    // to be set by then.
    if (!_sourceItem) _sourceItem = platform::make<VQMediaSourceItem>();
    return _sourceItem;
}

Ref<VQPellucorViewController> VQMediaSourceViewController::libraryViewController() const
{
    return _library.lock();
}

void VQMediaSourceViewController::setLibraryViewController(VQPellucorViewController* library)
{
    _library = platform::Weak<VQPellucorViewController>(library);
}

void VQMediaSourceViewController::loadView()
{
    setView(platform::make<ContainerView>(*this));
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const Ref<platform::Color> ground = theme ? theme->viewBackgroundColor() : nullptr) view()->setBackgroundColor(ground);
    if (platform::DeviceProfile::current().isTablet()) view()->layer()->setCornerRadius(5.0);
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { themeDidChange(); });
    _tabController = platform::make<VQMediaTabBarController>();
    _tabController->setDelegate(this);
    // The library is resolved at this moment. Setting another one later through
    // setLibraryViewController changes this container's reference but does not pass it on to the
    // More list.
    _tabController->moreViewController()->setLibraryViewController(libraryViewController().get());
    _tabController->moreViewController()->setSourceViewController(this);
    // The tag put into the tab bar item is what the queue lookup, the saved tab order and the list
    // of left-off tabs match by, so the tabs need distinct tags.
    for (Tab& tab : makeTabs()) {
        tab.root->setTitle(platform::LocalizedStrings::main().localizedString(tab.titleKey));
        auto navigation = platform::make<platform::NavigationController>(tab.root);
        navigation->setNavigationBar(barInSourceStyle());
        auto item = platform::make<platform::TabBarItem>(tab.root->title(), VQTThemeImages::imageNamed(tab.image), tab.tag);
        item->setSelectedImage(VQTThemeImages::imageNamed(tab.selectedImage));
        navigation->setTabBarItem(item);
        _tabs.push_back(navigation);
    }
    // Without a queue tag, or without a tab that carries it, _queueNavController stays null and
    // the source has no drawer: queueLivesInDrawer answers false and showQueue returns at once.
    if (const std::optional<std::int64_t> queueTag = queueTabTag())
        for (const Ref<platform::NavigationController>& tab : _tabs)
            if (tab->tabBarItem()->tag() == *queueTag) _queueNavController = tab;
    // The More list's bar, which its controller made, in the tabs' set too.
    if (const auto moreBar = platform::dynamicRefCast<VQMediaNavigationBar>(_tabController->moreNavController()->navigationBar()))
        moreBar->setThemeStyleName(platform::Value(sourceItem()->themePrefix() + "NavigationBarStyles"));
    const Ref<platform::TabBarItem> more = _tabController->moreNavController()->tabBarItem();
    more->setImage(VQTThemeImages::imageNamed("more"));
    more->setSelectedImage(VQTThemeImages::imageNamed("more"));
    addChildViewController(_tabController);
    const Ref<platform::View> tabs = _tabController->view();
    tabs->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(tabs);
    const platform::LayoutConstraints row = view()->addConstraintsWithVisualFormat("H:|[tabs]-0-|", {{"tabs", tabs}});
    // This constraint is kept because the drawer works through its constant: at 0 the tabs fill
    // the width, at 250 they leave 250 points free on the right.
    for (const Ref<platform::LayoutConstraint>& constraint : row)
        if (constraint->firstAttribute() == platform::LayoutConstraint::Attribute::right) _tabsTrailing = constraint;
    view()->addConstraintsWithVisualFormat("V:|[tabs]|", {{"tabs", tabs}});
    // The drawer's toggle shows the theme's queue pictures; its title is for the screen reader.
    auto queueButton = platform::make<VQMediaQueueButton>();
    queueButton->setAccessibilityLabel(platform::LocalizedStrings::main().localizedString("Queue"));
    queueButton->setThemeStyleName(platform::Value(sourceItem()->themePrefix() + "QueueButtonStyles"));
    _queueButton = queueButton;
    _queueButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The handler captures nothing and gets this container back as its target, which is what the
    // cast rests on.
    _queueButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQMediaSourceViewController&>(target).toggleQueue();
    }, platform::ControlEvent::touchUpInside);
    applyTheme();
    // The loop above just collects the stacks in _tabs; this call hands them to the tab
    // controller.
    updateTabBar();
}

Ref<VQMediaNavigationBar> VQMediaSourceViewController::barInSourceStyle()
{
    auto bar = platform::make<VQMediaNavigationBar>();
    bar->setThemeStyleName(platform::Value(sourceItem()->themePrefix() + "NavigationBarStyles"));
    return bar;
}

// Recolours the view, the tab bar, the queue button and the navigation bars. It has to run again
// whenever a stack joins that the earlier run did not know, as setSearchController does.
void VQMediaSourceViewController::applyTheme()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme || !_tabController) return;
    if (const Ref<platform::Color> ground = theme->viewBackgroundColor()) view()->setBackgroundColor(ground);
    const Ref<platform::Color> bar = theme->barBackgroundColor();
    const Ref<platform::Color> text = theme->primaryTextColor();
    _tabController->tabBar()->setTintColor(theme->tintColorForPrefix(sourceItem()->themePrefix()));
    if (const auto queueButton = platform::dynamicRefCast<VQMediaQueueButton>(_queueButton))
        queueButton->setTintColors(theme->inactiveTintColor(), theme->tintColorForPrefix(sourceItem()->themePrefix()));
    _tabController->tabBar()->setBackgroundColor(bar);
    // A copy, so that the More, search and covering stacks can be added for colouring without
    // becoming tabs.
    std::vector<Ref<platform::NavigationController>> navigations = _tabs;
    navigations.push_back(_tabController->moreNavController());
    // The search's results wear the source's bars too.
    if (_searchController) navigations.push_back(_searchController->hostingNavigationController());
    for (Ref<platform::NavigationController>& covering : coveringNavigationControllers()) navigations.push_back(std::move(covering));
    for (const Ref<platform::NavigationController>& navigation : navigations) {
        if (bar) navigation->navigationBar()->setBackgroundColor(bar);
        if (text) navigation->titleLabel()->setTextColor(text);
    }
}

void VQMediaSourceViewController::setSearchController(Ref<VQMediaSearchDisplayViewController> search)
{
    _searchController = std::move(search);
    // Before the view is loaded there is nothing to colour; loadView's own applyTheme then
    // includes a search set by that time.
    if (isViewLoaded()) applyTheme();
}

void VQMediaSourceViewController::viewDidLoad()
{
    VQMediaViewController::viewDidLoad();
    // Restoring selects a tab by index, so it has to wait until loadView has given the tab
    // controller its list.
    initiateRestoreState();
}

Ref<platform::ViewController> VQMediaSourceViewController::placeholderFor(const PlaceholderTab& tab)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    return platform::make<VQMediaTabPlaceholderViewController>(strings.localizedString(tab.titleKey), strings.localizedString(tab.textKey),
                                                               sourceItem()->themePrefix() + "PlaceholderViewStyles");
}

std::vector<VQMediaSourceViewController::Tab> VQMediaSourceViewController::placeholderTabs(std::span<const PlaceholderTab> tabs)
{
    std::vector<Tab> made;
    // The tab keeps the title's key and not its text, since loadView localises it for the root
    // screen and the tab bar item.
    for (const PlaceholderTab& tab : tabs) made.push_back({tab.tag, tab.titleKey, placeholderFor(tab), tab.image, tab.selectedImage});
    return made;
}

double VQMediaSourceViewController::queueDrawerWidth()
{
    // The comparison is strict: a screen 1024 points wide gets a drawer of 250, one 1366 points
    // wide gets 300.
    return platform::Screen::mainSize().width > 1024.0 ? 300.0 : 250.0;
}

// Asks for the shape alone. The display mode is not part of the answer, so callers that mean full
// screen test displayMode() == 1 as well.
bool VQMediaSourceViewController::queueLivesInDrawer()
{
    return _queueNavController && isWideLandscape();
}

// The window's size decides, not the screen's: a window of 700 by 1000 points answers false even
// on a landscape screen, and so does a square one. While the view is in no window the screen's
// size stands in, so the answer can change once the view is placed.
bool VQMediaSourceViewController::isWideLandscape()
{
    if (!platform::DeviceProfile::current().isTablet()) return false;
    if (horizontalSizeClass() != platform::UserInterfaceSizeClass::regular) return false;
    const Ref<platform::Window> window = isViewLoaded() ? view()->window() : nullptr;
    const platform::Size area = window ? window->bounds().size() : platform::Screen::mainSize();
    return area.width > area.height;
}

// Opens the drawer in two steps. If it is not attached, it is placed beyond the right edge with
// the queue's stack inside; then the trailing constant grows to the drawer's width, and the
// narrowing tabs pull it in. In a view 1024 points wide with a 250 point drawer the tabs end up
// 774 wide. A drawer still attached, as during a closing animation, goes straight to the second
// step.
void VQMediaSourceViewController::showQueue(bool animated)
{
    if (!_queueNavController || !_tabsTrailing) return;
    const Ref<platform::View> root = view();
    const double width = queueDrawerWidth();
    // The container is made once and kept; hideQueue takes it out of the view but does not drop
    // it.
    if (!_queueContainer) {
        auto drawer = platform::make<VQMediaItemsContainerView>();
        drawer->setThemeStyleName(platform::Value(std::string("containerViewStyles")));
        _queueContainer = drawer;
        _queueContainer->setOpaque(false);
        _queueContainer->setClipsToBounds(true);
        _queueContainer->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    if (!_queueContainer->superview()) {
        // The drawer starts just beyond the right edge; its leftmost point shows a divider.
        root->addSubview(_queueContainer);
        root->addConstraintsWithVisualFormat("V:|[drawer]|", {{"drawer", _queueContainer}});
        // The drawer is tied to the tabs' right end and not to the view's edge, so changing the
        // one constant of _tabsTrailing moves both together.
        root->addConstraintsWithVisualFormat("H:[tabs][drawer(width)]", {{"drawer", _queueContainer}, {"tabs", _tabController->view()}},
                                             {{"width", width}});
        const Ref<platform::View> queue = _queueNavController->view();
        queue->setTranslatesAutoresizingMaskIntoConstraints(false);
        addChildViewController(_queueNavController);
        putChildOnScreen(*_queueNavController, animated, [this, &queue, &root] {
            _queueContainer->addSubview(queue);
            _queueContainer->addConstraintsWithVisualFormat("H:|-1-[queue]|", {{"queue", queue}});
            _queueContainer->addConstraintsWithVisualFormat("V:|[queue]|", {{"queue", queue}});
            // Laid out while the trailing constant is still 0, so that the animation below starts
            // with the drawer at its place outside the edge and not from an empty frame.
            root->layoutIfNeeded();
        });
    }
    // The selected state doubles as the open flag: toggleQueue reads it, and the end of a closing
    // animation checks it before detaching the drawer.
    if (_queueButton) _queueButton->setSelected(true);
    _tabsTrailing->setConstant(width);
    if (animated) platform::View::animate(kDrawerShowSeconds, [root] { root->layoutIfNeeded(); });
    else root->layoutIfNeeded();
}

// Slides the drawer out by setting the constant back to 0, then detaches it. The animated way
// leaves the toggle on the tab bar so the user can open the drawer again; the immediate way
// removes the toggle too, as it serves the states where no drawer applies.
void VQMediaSourceViewController::hideQueue(bool animated)
{
    if (_queueButton) _queueButton->setSelected(false);
    if (!_tabsTrailing) return;
    const Ref<platform::View> root = view();
    _tabsTrailing->setConstant(0.0);
    const auto takeAway = [this] {
        if (!_queueContainer) return;
        // The queue's stack may be a tab at this time and have another parent; it is taken off
        // only while this container is its parent.
        if (_queueNavController && _queueNavController->parentViewController().get() == this)
            takeChildOffScreen(*_queueNavController, false, [this] {
                _queueNavController->view()->removeFromSuperview();
                _queueNavController->removeFromParentViewController();
            });
        // showQueue adds the drawer's constraints anew at each attaching, so the old ones are
        // gathered from the root view and removed, or the next opening would start with both sets.
        if (const Ref<platform::View> root = _queueContainer->superview()) {
            platform::LayoutConstraints attached;
            for (const Ref<platform::LayoutConstraint>& constraint : root->constraints())
                if (constraint->firstItem() == _queueContainer || constraint->secondItem() == _queueContainer) attached.push_back(constraint);
            root->removeConstraints(attached);
        }
        _queueContainer->removeFromSuperview();
    };
    if (animated && _queueContainer && _queueContainer->superview()) {
        // The toggle may be tapped again while the drawer slides out. showQueue has then selected
        // the button, and detaching here would remove a drawer that is opening. The weak reference
        // is checked first because takeAway holds a plain pointer to the container.
        platform::View::animate(kDrawerHideSeconds, [root] { root->layoutIfNeeded(); }, [takeAway, self = platform::Weak<VQMediaSourceViewController>(this)](bool) {
            if (const Ref<VQMediaSourceViewController> container = self.lock())
                if (!container->_queueButton || !container->_queueButton->isSelected()) takeAway();
        });
        return;
    }
    root->layoutIfNeeded();
    takeAway();
    if (_queueButton) {
        _queueButton->removeFromSuperview();
        if (_tabController) _tabController->tabBar()->removeConstraints(_queueButtonConstraints);
        _queueButtonConstraints.clear();
    }
}

// _queueDrawOpen records the user's choice and is left alone by hideQueue. A drawer closed because
// the screen left full screen therefore opens again at a later viewWillAppear in full screen,
// while one closed by the toggle stays closed.
void VQMediaSourceViewController::toggleQueue()
{
    if (_queueContainer && _queueContainer->superview() && _queueButton && _queueButton->isSelected()) {
        hideQueue(true);
        _queueDrawOpen = false;
    } else {
        showQueue(true);
        _queueDrawOpen = true;
    }
}

// Puts the toggle on the tab bar where the queue belongs in the drawer, and elsewhere closes the
// drawer at once, which also removes the toggle. The previous constraints go first, so repeated
// calls leave a single set.
void VQMediaSourceViewController::updateFullScreenOptionButtons(bool animated)
{
    if (!_tabController || !_queueButton) return;
    const Ref<VQMediaTabBar> bar = _tabController->tabBar();
    bar->removeConstraints(_queueButtonConstraints);
    _queueButtonConstraints.clear();
    if (!queueLivesInDrawer() || displayMode() != 1) {
        hideQueue(false);
        return;
    }
    bar->addSubview(_queueButton);
    _queueButton->setFrame({0, 0, 70, 30});
    _queueButtonConstraints = bar->addConstraintsWithVisualFormat("H:[queueButton(70)]-(10.0)-|", {{"queueButton", _queueButton}});
    using Attribute = platform::LayoutConstraint::Attribute;
    // The low priority lets centring give way to stronger constraints. It is stored with the
    // others so that the next update or an immediate hideQueue removes it too.
    auto centre = platform::make<platform::LayoutConstraint>(_queueButton.get(), Attribute::centerY, platform::LayoutConstraint::Relation::equal,
                                                             bar.get(), Attribute::centerY, 1.0, 0.0, platform::LayoutConstraint::kPriorityDefaultLow);
    bar->addConstraint(centre);
    _queueButtonConstraints.push_back(centre);
    if (animated) platform::View::animate(0.25, [button = _queueButton] { button->setAlpha(1.0); });
    else _queueButton->setAlpha(1.0);
}

void VQMediaSourceViewController::viewWillAppear(bool animated)
{
    VQMediaViewController::viewWillAppear(animated);
    // Tabs and drawer are settled before the appearance calls below, because queueInDrawer names
    // the queue's stack only after showQueue has made it a child.
    updateTabBar();
    if (displayMode() == 1) {
        updateFullScreenOptionButtons(false);
        // The drawer slides in by itself only when the screen does not; during an animated
        // appearance it is simply in place. One already attached is left as it is.
        if (queueLivesInDrawer() && _queueDrawOpen && (!_queueContainer || !_queueContainer->superview())) showQueue(!animated);
    } else {
        hideQueue(false);
    }
    _tabsAppearance.willAppear(_tabController.get(), animated);
    _drawerAppearance.willAppear(queueInDrawer(), animated);
}

void VQMediaSourceViewController::viewDidAppear(bool animated)
{
    VQMediaViewController::viewDidAppear(animated);
    _tabsAppearance.didAppear(_tabController.get(), animated);
    _drawerAppearance.didAppear(queueInDrawer(), animated);
    // Brings back a search popover that viewWillDisappear closed. The flag is cleared in either
    // case, so it works for one appearance.
    if (_showSearchPopoverOnNextDidAppear && _searchController) _searchController->showSearchController();
    _showSearchPopoverOnNextDidAppear = false;
}

void VQMediaSourceViewController::viewWillDisappear(bool animated)
{
    VQMediaViewController::viewWillDisappear(animated);
    // A row's edit menu does not outlive the source it was opened in.
    platform::MenuController& menu = platform::MenuController::shared();
    if (menu.isMenuVisible()) menu.setMenuVisible(false, false);
    _tabsAppearance.willDisappear(_tabController.get(), animated);
    _drawerAppearance.willDisappear(queueInDrawer(), animated);
    if (_searchController) {
        // Read before close(), since afterwards the popover state to be remembered would be gone.
        _showSearchPopoverOnNextDidAppear = _searchController->isShownInPopover();
        _searchController->close();
    }
}

void VQMediaSourceViewController::viewDidDisappear(bool animated)
{
    VQMediaViewController::viewDidDisappear(animated);
    _tabsAppearance.didDisappear(_tabController.get(), animated);
    _drawerAppearance.didDisappear(queueInDrawer(), animated);
}

// Answers null while the queue's stack is a tab, so that the drawer's appearance calls do not
// reach it in addition to those passed to the tabs.
platform::ViewController* VQMediaSourceViewController::queueInDrawer() const
{
    const bool inDrawer = _queueNavController && _queueNavController->parentViewController().get() == this;
    return inDrawer ? _queueNavController.get() : nullptr;
}

// Builds the wanted list in order: the saved tabs, then the remaining ones as they were made, then
// the removals. With tabs tagged 1, 2, 3, 4 and a saved order of 3, 1, 9, 3 the result is 3, 1, 2,
// 4: the unknown 9 and the second 3 are skipped, and the tabs the order lacks are appended.
void VQMediaSourceViewController::updateTabBar()
{
    if (!_tabController) return;
    const bool wide = platform::DeviceProfile::current().isTablet() && horizontalSizeClass() == platform::UserInterfaceSizeClass::regular;
    // The number of places also decides about the saved order: with 10 places the tabs keep the
    // order they were made in.
    const std::int64_t places = wide ? 10 : 5;
    std::vector<Ref<platform::ViewController>> list;
    if (places == 5 && !tabOrderKey().empty()) {
        for (const platform::Value& tag : platform::Defaults::standard().arrayForKey(tabOrderKey())) {
            const auto found = std::find_if(_tabs.begin(), _tabs.end(),
                                            [&](const Ref<platform::NavigationController>& tab) { return tab->tabBarItem()->tag() == tag.toInt64(); });
            if (found != _tabs.end() && std::find(list.begin(), list.end(), *found) == list.end()) list.push_back(*found);
        }
    }
    for (const Ref<platform::NavigationController>& tab : _tabs)
        if (std::find(list.begin(), list.end(), tab) == list.end()) list.push_back(tab);
    // Where the queue lives in the drawer it is no tab.
    if (_queueNavController && queueLivesInDrawer() && displayMode() == 1) std::erase(list, _queueNavController);
    // Unlike the queue's removal above, this one does not depend on the display mode.
    if (const std::vector<std::int64_t> leftOff = tagsLeftOffInWideLandscape(); !leftOff.empty() && isWideLandscape())
        std::erase_if(list, [&](const Ref<platform::ViewController>& tab) {
            return std::find(leftOff.begin(), leftOff.end(), tab->tabBarItem()->tag()) != leftOff.end();
        });
    // Each layout pass of the container's view comes through here, so an unchanged list must not
    // be set again.
    if (_tabController->maxNumberOfTabs() == places && _tabController->viewControllers() == list) return;
    _tabController->setMaxNumberOfTabs(places);
    _tabController->setViewControllers(list);
}

// Saves the tags in their shown order for updateTabBar to read back. A tab not in the controller
// at this time is missing from the saved list and comes after the saved ones when the tabs are
// next built with five places.
void VQMediaSourceViewController::tabBarControllerDidReOrderTabBarItems(VQMediaTabBarController& controller)
{
    if (tabOrderKey().empty()) return;
    platform::ValueArray tags;
    for (const Ref<platform::ViewController>& tab : controller.viewControllers()) tags.emplace_back(tab->tabBarItem()->tag());
    platform::Defaults::standard().setObjectForKey(platform::Value(std::move(tags)), tabOrderKey());
}

void VQMediaSourceViewController::setDisplayMode(std::int32_t mode)
{
    if (mode == displayMode()) return;
    // The base is told first, because updateTabBar and updateFullScreenOptionButtons below read
    // displayMode().
    VQMediaViewController::setDisplayMode(mode);
    if (_tabController) {
        _tabController->tabBar()->setFullScreen(mode == 1);
        _tabController->tabBar()->updateItemButtonsAppearance();
        updateTabBar();
        updateFullScreenOptionButtons(false);
        if (mode == 1 && _queueButton) _queueButton->setAlpha(1.0);
        // A search standing in a tab's place is taken out before the search display itself is told
        // the new mode.
        if (_searchController) _tabController->removeSubstitueViewController(*_searchController, false);
    }
    if (_searchController) _searchController->setDisplayMode(mode);
    // The lists' search moves between the bar and its button.
    for (const Ref<platform::NavigationController>& tab : _tabs)
        for (const Ref<platform::ViewController>& screen : tab->viewControllers())
            if (auto* list = dynamic_cast<VQMediaSectionViewController*>(screen.get())) list->displayModeDidChange();
}

// The stored index counts in the tab controller's present list, not in _tabs. With nothing
// selected no index is written, and restoreState then leaves the selection alone. The answer is
// true even so, because the drawer's flag is to be stored.
bool VQMediaSourceViewController::saveState(platform::StateArchive& archive)
{
    archive.encodeBool(kQueueDrawOpenKey, _queueDrawOpen);
    if (_tabController && !selectedSectionKey().empty()) {
        const std::size_t selected = _tabController->selectedIndex();
        if (selected != VQMediaTabBarController::kNotFound) archive.encodeInt64(selectedSectionKey(), static_cast<std::int64_t>(selected));
    }
    return true;
}

void VQMediaSourceViewController::restoreState(const platform::StateArchive& archive)
{
    VQMediaViewController::restoreState(archive);
    // A missing key counts as closed. Only the flag is set here; viewWillAppear opens the drawer
    // from it.
    _queueDrawOpen = archive.containsKey(kQueueDrawOpenKey) && archive.decodeBool(kQueueDrawOpenKey);
    if (_tabController && !selectedSectionKey().empty() && archive.containsKey(selectedSectionKey())) {
        const std::int64_t selected = archive.decodeInt64(selectedSectionKey());
        // A negative number is ignored, since the cast to an unsigned type would turn -1 into a
        // huge index.
        if (selected >= 0) _tabController->setSelectedIndex(static_cast<std::size_t>(selected));
    }
}

void VQMediaSourceViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaViewController::traitCollectionDidChange(previous);
    if (horizontalSizeClass() != previous) updateTabBar();
}

void VQMediaSourceViewController::themeDidChange()
{
    if (isViewLoaded()) applyTheme();
}

// Answers -1 before the view is loaded and while nothing is selected, so -1 must not serve as a
// tab's tag.
std::int64_t VQMediaSourceViewController::selectedTabTag() const
{
    const Ref<platform::ViewController> selected = _tabController ? _tabController->selectedViewController() : nullptr;
    return selected ? selected->tabBarItem()->tag() : -1;
}

// Finds the receiver of the external control calls: the More list while it is visible in a compact
// width, else the root screen of the selected tab, even with other screens pushed above it. A null
// answer, as for a root that does not implement the interface, makes the callers drop the call.
VQPellucorExternalControl* VQMediaSourceViewController::externalControlTarget()
{
    if (!_tabController) return nullptr;
    if (horizontalSizeClass() == platform::UserInterfaceSizeClass::compact && _tabController->isMoreViewControllerVisible())
        return _tabController->moreViewController().get();
    const auto tab = platform::dynamicRefCast<platform::NavigationController>(_tabController->selectedViewController());
    if (!tab) return nullptr;
    // A tab opened from the More list lends its root screen to the list's stack meanwhile.
    const Ref<platform::ViewController> root =
        !tab->viewControllers().empty() ? tab->viewControllers().front() : _tabController->moreViewController()->currentViewController();
    return dynamic_cast<VQPellucorExternalControl*>(root.get());
}

void VQMediaSourceViewController::externalControlDown()
{
    if (VQPellucorExternalControl* target = externalControlTarget()) target->externalControlDown();
}

void VQMediaSourceViewController::externalControlUp()
{
    if (VQPellucorExternalControl* target = externalControlTarget()) target->externalControlUp();
}

void VQMediaSourceViewController::externalControlBack()
{
    if (VQPellucorExternalControl* target = externalControlTarget()) target->externalControlBack();
}

void VQMediaSourceViewController::externalControlSelect()
{
    if (VQPellucorExternalControl* target = externalControlTarget()) target->externalControlSelect();
}

void VQMediaSourceViewController::externalControlTogglePreview()
{
    if (VQPellucorExternalControl* target = externalControlTarget()) target->externalControlTogglePreview();
}

void VQMediaSourceViewController::externalControlNextTab()
{
    // Changing tabs is the tab controller's own work, so no target screen is looked up.
    if (_tabController) _tabController->selectNextTabBarItem();
}

void VQMediaSourceViewController::showSourceSwitcher()
{
    if (!_tabController) return;
    Ref<platform::ViewController> screen;
    // In the popover the indexes 0 to 3 are taken as tabs on the bar, and from 4 on the screen is
    // asked of the More list. The value for no selection is excluded by name so that it is not
    // taken for a high index.
    if (displayMode() == 0 && _tabController->selectedIndex() > 3 && _tabController->selectedIndex() != VQMediaTabBarController::kNotFound)
        screen = _tabController->moreViewController()->currentViewController();
    else if (const auto tab = platform::dynamicRefCast<platform::NavigationController>(_tabController->selectedViewController()))
        screen = tab->viewControllers().empty() ? nullptr : tab->viewControllers().front();
    const auto list = platform::dynamicRefCast<VQMediaSectionViewController>(screen);
    if (!list || !list->canPerformAction(kSwitchSourceAction, nullptr)) return;
    // Runs in a later turn of the main queue, after the present call has returned; the captured
    // reference keeps the list alive until then.
    platform::DispatchQueue::main().async([list] { list->performAction(kSwitchSourceAction, nullptr); });
}

void VQMediaSourceViewController::externalControlPreviousTab()
{
    if (_tabController) _tabController->selectPreviousTabBarItem();
}
