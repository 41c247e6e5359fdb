#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"

#include <vector>

/// Two columns: a master navigation stack "splitWidth" wide (300 points, 250 on a phone) whose
/// bar shows only deeper than its root, a 1-point themeable divider, and the detail screen
/// filling the rest. Main thread.
class VQTSplitNavigationController : public platform::ViewController {
    QB_OBJECT(VQTSplitNavigationController)
public:
    VQTSplitNavigationController() = default;

    static double splitWidth();
    /// Made on first use; it gives the master column its compact width class.
    const platform::Ref<platform::NavigationController>& masterNavigationController();
    const platform::Ref<platform::ViewController>& masterViewController() const noexcept { return _master; }
    /// Becomes the only screen of the master stack.
    void setMasterViewController(platform::Ref<platform::ViewController> controller);
    const platform::Ref<platform::ViewController>& detailViewController() const noexcept { return _detail; }
    /// Takes the old detail screen out and places the new one.
    void setDetailViewController(platform::Ref<platform::ViewController> controller);
    const platform::Ref<VQMediaThemeableView>& dividerView();

    void viewDidLoad() override;
    /// Both columns appear and disappear with the split.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// Places what is not placed yet; nothing before the view loads.
    void layoutViews();

private:
    /// The columns whose views stand in the split's view.
    std::vector<platform::ViewController*> placedColumns() const;
    /// The placed columns begin appearing or disappearing; those still `pending` finish.
    void beginColumnTransitions(bool appearing, bool animated);
    void endColumnTransitions(Appearance pending);

    platform::Ref<platform::NavigationController> _masterNavigation;
    platform::Ref<platform::ViewController> _master;
    platform::Ref<platform::ViewController> _detail;
    platform::Ref<VQMediaThemeableView> _divider;
};
