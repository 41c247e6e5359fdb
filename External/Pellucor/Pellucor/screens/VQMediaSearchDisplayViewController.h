#pragma once
#include "Pellucor/screens/VQMediaViewController.h"

#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SearchBar.h"

#include <optional>
#include <string>

class VQMediaSearchDisplayViewController;

/// Hears the steps of a search.
class VQMediaSearchDisplayDelegate {
public:
    virtual ~VQMediaSearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(VQMediaSearchDisplayViewController& display) = 0;
    virtual void searchDisplayControllerShouldReloadForSearchString(VQMediaSearchDisplayViewController& display,
                                                                    const std::string& text) = 0;
    virtual void searchDisplayControllerWasCancelled(VQMediaSearchDisplayViewController& display) = 0;
};

/// Connects a search bar to a results screen, which it hosts in a navigation controller of its
/// own: in place of the current tab, or, full screen in the regular width class, in a 320 × 480
/// popover below the bar. Main thread.
class VQMediaSearchDisplayViewController : public VQMediaViewController, public platform::SearchBarDelegate {
    QB_OBJECT(VQMediaSearchDisplayViewController)
public:
    static constexpr platform::Size kPopoverSize{320.0, 480.0};

    VQMediaSearchDisplayViewController() = default;
    ~VQMediaSearchDisplayViewController() override;

    const platform::Ref<platform::SearchBar>& searchBar() const noexcept { return _searchBar; }
    /// The bar shows the search text and tells this display what the user does; the bar before
    /// is let go.
    void setSearchBar(platform::Ref<platform::SearchBar> bar);
    const std::optional<std::string>& searchText() const noexcept { return _searchText; }
    void setSearchText(std::string text);
    VQMediaSearchDisplayDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(VQMediaSearchDisplayDelegate* delegate) { _delegate = delegate; }
    /// The results screen; a library screen among them follows the display mode.
    const platform::Ref<platform::ViewController>& searchViewController() const noexcept { return _searchViewController; }
    void setSearchViewController(platform::Ref<platform::ViewController> controller) { _searchViewController = std::move(controller); }
    const platform::Ref<platform::NavigationController>& hostingNavigationController();
    bool isShownInPopover() const noexcept { return _shownInPopover; }
    const platform::Ref<platform::PopoverController>& popoverDisplayController() const noexcept { return _popover; }

    /// Full screen with a bar of the regular width class: opens the popover for a text, takes the
    /// results back to their root while it shows, closes it for an empty text.
    void showSearchController();
    void close();
    /// The results screen's Cancel.
    void cancel();
    void setDisplayMode(std::int32_t mode) override;

    void viewDidLoad() override;
    /// The results' stack appears and disappears with the display.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

    // SearchBarDelegate
    void searchBarTextDidBeginEditing(platform::SearchBar& bar) override;
    void searchBarTextDidChange(platform::SearchBar& bar, const std::string& text) override;
    void searchBarResultsListButtonClicked(platform::SearchBar& bar) override;

private:
    platform::Ref<platform::SearchBar> _searchBar;
    std::optional<std::string> _searchText;
    VQMediaSearchDisplayDelegate* _delegate = nullptr;
    platform::Ref<platform::ViewController> _searchViewController;
    platform::Ref<platform::NavigationController> _hosting;
    platform::AppearanceRelay _hostingAppearance;
    bool _shownInPopover = false;
    platform::Ref<platform::PopoverController> _popover;
};
