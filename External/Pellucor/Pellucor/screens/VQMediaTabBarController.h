#pragma once
#include "Pellucor/screens/VQMediaTabBar.h"
#include "Pellucor/screens/VQMediaTabBarMoreViewController.h"

#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

class VQMediaTabBarController;

/// Told when the user has reordered the tabs; `viewControllers` holds the new order.
class VQMediaTabBarControllerDelegate {
public:
    virtual ~VQMediaTabBarControllerDelegate() = default;
    virtual void tabBarControllerDidReOrderTabBarItems(VQMediaTabBarController& controller) = 0;
};

/// A source's tabs: the library's bar at the bottom, at most `maxNumberOfTabs` places, a More
/// list for the tabs that do not fit, a substitute screen per tab (the search while it runs),
/// cross-fades between tabs and the next or previous tab for hardware controllers. Main thread.
class VQMediaTabBarController : public platform::ViewController,
                                public VQMediaTabBarDelegate,
                                public VQMediaTabBarMoreViewControllerDelegate {
    QB_OBJECT(VQMediaTabBarController)
public:
    using Controllers = std::vector<platform::Ref<platform::ViewController>>;
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    static constexpr double kCrossFadeSeconds = 0.3;

    VQMediaTabBarController() = default;
    ~VQMediaTabBarController() override;

    VQMediaTabBarControllerDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(VQMediaTabBarControllerDelegate* delegate) { _delegate = delegate; }

    const Controllers& viewControllers() const noexcept { return _viewControllers; }
    /// The tabs; more than `maxNumberOfTabs` put the last ones in the More list.
    void setViewControllers(const Controllers& controllers);
    std::int64_t maxNumberOfTabs() const noexcept { return _maxNumberOfTabs; }
    void setMaxNumberOfTabs(std::int64_t count) { _maxNumberOfTabs = count; }

    const platform::Ref<platform::ViewController>& selectedViewController() const noexcept { return _selected; }
    void setSelectedViewController(const platform::Ref<platform::ViewController>& controller, bool animated = false);
    std::size_t selectedIndex() const;
    void setSelectedIndex(std::size_t index);
    void selectNextTabBarItem();
    void selectPreviousTabBarItem();

    void setSubstituteViewControllerForCurrentTabBarItem(const platform::Ref<platform::ViewController>& controller, bool animated);
    void removeSubstitueViewController(const platform::ViewController& controller, bool animated);
    platform::Ref<platform::ViewController> viewControllerForTabBarItem(const platform::TabBarItem& item) const;
    bool isMoreViewControllerVisible() const;

    const platform::Ref<platform::ViewController>& visibleViewController() const noexcept { return _visible; }
    void setVisibleViewController(const platform::Ref<platform::ViewController>& controller, bool animated = false);
    void swapViewController(const platform::Ref<platform::ViewController>& outgoing,
                            const platform::Ref<platform::ViewController>& incoming, bool animated);

    const platform::Ref<VQMediaTabBarMoreViewController>& moreViewController();
    const platform::Ref<platform::NavigationController>& moreNavController();
    platform::Ref<VQMediaTabBar> tabBar();
    platform::Ref<platform::View> contentView();
    const platform::Ref<platform::TabBarItem>& selectedTabBarItem() const noexcept { return _selectedTabBarItem; }

    void loadView() override;
    /// The visible controller appears and disappears with the tabs (once: one a swap has just
    /// shown is not told again), so the screens of a tab left behind write their state. A
    /// swap tells the incoming one it appears only while the tabs are on screen.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // VQMediaTabBarDelegate
    void tabBarDidSelectItem(VQMediaTabBar& tabBar, const platform::Ref<platform::TabBarItem>& item) override;
    // VQMediaTabBarMoreViewControllerDelegate
    void tabBarMoreViewControllerDidSelectViewController(VQMediaTabBarMoreViewController& list,
                                                         const platform::Ref<platform::ViewController>& controller) override;
    Controllers customisableViewControllers(VQMediaTabBarMoreViewController& list) override { return _viewControllers; }
    void tabBarMoreViewControllerDidCustomiseViewControllers(VQMediaTabBarMoreViewController& list, const Controllers& order) override;

private:
    void selectBarItem(const platform::Ref<platform::TabBarItem>& item);
    void showMore(bool animated);
    /// The bar's items and the More list's tabs for `controllers`.
    void distribute(const Controllers& controllers, bool animated);
    bool moreHolds(const platform::Ref<platform::ViewController>& controller) const;

    VQMediaTabBarControllerDelegate* _delegate = nullptr;
    Controllers _viewControllers;
    std::int64_t _maxNumberOfTabs = 0;
    platform::Ref<platform::ViewController> _selected;
    platform::Ref<platform::ViewController> _visible;
    platform::AppearanceRelay _visibleAppearance;
    platform::Ref<platform::TabBarItem> _selectedTabBarItem;
    platform::Ref<VQMediaTabBarMoreViewController> _moreViewController;
    platform::Ref<platform::NavigationController> _moreNavController;
    platform::Ref<VQMediaTabBar> _tabBar;
    platform::Ref<platform::View> _contentView;
    std::map<const platform::TabBarItem*, platform::Ref<platform::ViewController>> _substitutes;
};
