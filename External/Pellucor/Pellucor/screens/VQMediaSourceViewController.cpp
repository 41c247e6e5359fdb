#include "Pellucor/screens/VQMediaSourceViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"

#include <algorithm>

using platform::Ref;

namespace {

/// The container's own view: each layout pass lets the container fit its tabs to the width
/// class the view now has.
class ContainerView final : public platform::View {
public:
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
    if (_tabController) _tabController->setDelegate(nullptr);
}

const Ref<VQMediaSourceItem>& VQMediaSourceViewController::sourceItem()
{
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
    _tabController->moreViewController()->setLibraryViewController(libraryViewController().get());
    _tabController->moreViewController()->setSourceViewController(this);
    for (Tab& tab : makeTabs()) {
        tab.root->setTitle(platform::LocalizedStrings::main().localizedString(tab.titleKey));
        auto navigation = platform::make<platform::NavigationController>(tab.root);
        navigation->setTabBarItem(platform::make<platform::TabBarItem>(tab.root->title(), nullptr, tab.tag));
        _tabs.push_back(navigation);
    }
    addChildViewController(_tabController);
    const Ref<platform::View> tabs = _tabController->view();
    view()->addSubview(tabs);
    view()->addConstraintsWithVisualFormat("H:|[tabs]|", {{"tabs", tabs}});
    view()->addConstraintsWithVisualFormat("V:|[tabs]|", {{"tabs", tabs}});
    applyTheme();
    updateTabBar();
}

void VQMediaSourceViewController::applyTheme()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme || !_tabController) return;
    if (const Ref<platform::Color> ground = theme->viewBackgroundColor()) view()->setBackgroundColor(ground);
    const Ref<platform::Color> bar = theme->barBackgroundColor();
    const Ref<platform::Color> text = theme->primaryTextColor();
    _tabController->tabBar()->setTintColor(theme->tintColorForPrefix(sourceItem()->themePrefix()));
    _tabController->tabBar()->setBackgroundColor(bar);
    std::vector<Ref<platform::NavigationController>> navigations = _tabs;
    navigations.push_back(_tabController->moreNavController());
    for (const Ref<platform::NavigationController>& navigation : navigations) {
        if (bar) navigation->navigationBar()->setBackgroundColor(bar);
        if (text) navigation->titleLabel()->setTextColor(text);
    }
}

void VQMediaSourceViewController::viewDidLoad()
{
    VQMediaViewController::viewDidLoad();
    initiateRestoreState();
}

void VQMediaSourceViewController::updateTabBar()
{
    if (!_tabController) return;
    const bool wide = platform::DeviceProfile::current().isTablet() && horizontalSizeClass() == platform::UserInterfaceSizeClass::regular;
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
    if (_tabController->maxNumberOfTabs() == places && _tabController->viewControllers() == list) return;
    _tabController->setMaxNumberOfTabs(places);
    _tabController->setViewControllers(list);
}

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
    VQMediaViewController::setDisplayMode(mode);
    if (_tabController) {
        _tabController->tabBar()->setFullScreen(mode == 1);
        _tabController->tabBar()->updateItemButtonsAppearance();
    }
}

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
    _queueDrawOpen = archive.containsKey(kQueueDrawOpenKey) && archive.decodeBool(kQueueDrawOpenKey);
    if (_tabController && !selectedSectionKey().empty() && archive.containsKey(selectedSectionKey())) {
        const std::int64_t selected = archive.decodeInt64(selectedSectionKey());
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
