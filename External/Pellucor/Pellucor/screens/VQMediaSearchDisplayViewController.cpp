/*
 * Ties a search bar to a results screen wrapped in a navigation controller of its own. Typed text
 * is stored, reported to the delegate and followed by a decision on whether to show the results.
 * In display mode 1 at a regular width they open in a popover from the bar; under a compact parent
 * the bar becomes the results' title, with Cancel beside it. The wrapping controller is made on
 * first use, and appearance calls are passed on to it explicitly.
 */
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"

#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Pellucor/screens/VQMediaTabBarController.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/Screen.h"

#include <algorithm>

using platform::Ref;

namespace {

// This name links the Cancel button made in viewWillAppear to canPerformAction and performAction,
// so all of them must use the same string.
constexpr std::string_view kSearchCancelAction = "cancel:";
/// What a centred title leaves on either side of the results bar for its buttons.
constexpr double kTitleSideRoom = 82.0;

}  // namespace

const platform::ClassInfo& VQMediaSearchDisplayViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaSearchDisplayViewController>(
        "VQMediaSearchDisplayViewController", VQMediaViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaSearchDisplayViewController);

VQMediaSearchDisplayViewController::~VQMediaSearchDisplayViewController()
{
    // The bar can outlive this object or have been given another delegate since, so only a
    // registration that still points here is taken back.
    if (_searchBar && _searchBar->delegate() == this) _searchBar->setDelegate(nullptr);
    if (_popover) _popover->dismiss(false);
}

void VQMediaSearchDisplayViewController::setSearchBar(Ref<platform::SearchBar> bar)
{
    if (_searchBar && _searchBar->delegate() == this) _searchBar->setDelegate(nullptr);
    _searchBar = std::move(bar);
    if (!_searchBar) return;
    // The stored text goes in before the delegate is set, so restoring it is not reported back
    // here as an edit. No stored text shows as an empty bar.
    _searchBar->setText(_searchText.value_or(std::string()));
    _searchBar->setDelegate(this);
}

void VQMediaSearchDisplayViewController::setSearchText(std::string text)
{
    // The bar must take the text first, because the next line moves it away.
    if (_searchBar) _searchBar->setText(text);
    _searchText = std::move(text);
}

const Ref<platform::NavigationController>& VQMediaSearchDisplayViewController::hostingNavigationController()
{
    // Creation waits for the first use because the search can ask for this controller before
    // viewDidLoad does.
    if (!_hosting) {
        _hosting = platform::make<platform::NavigationController>();
        _hosting->setNavigationBar(platform::make<VQMediaNavigationBar>());
    }
    return _hosting;
}

void VQMediaSearchDisplayViewController::showSearchController()
{
    if (displayMode() != 1 || !_searchBar) return;
    Ref<platform::ViewController> owner = _searchBar->viewController();
    // The bar itself may belong to no view controller, so the search climbs its superviews to the
    // nearest one that does. That controller's width class decides, or the bar's own when none is
    // found.
    for (Ref<platform::View> view = _searchBar->superview(); !owner && view; view = view->superview()) owner = view->viewController();
    const platform::UserInterfaceSizeClass width =
        owner ? owner->horizontalSizeClass() : platform::horizontalSizeClassOf(*_searchBar);
    if (width != platform::UserInterfaceSizeClass::regular) return;
    // With nothing to search for, the results go back to their first screen without animation and
    // the popover closes.
    if (!_searchText || _searchText->empty()) {
        hostingNavigationController()->popToRootViewController(false);
        close();
        return;
    }
    // A popover already showing is kept. New text only takes it back from any opened result to the
    // list.
    if (_popover && _popover->isPopoverVisible()) {
        hostingNavigationController()->popToRootViewController(true);
        return;
    }
    setPreferredContentSize(kPopoverSize);
    _popover = platform::make<platform::PopoverController>(platform::retained(this));
    const platform::Weak<VQMediaSearchDisplayViewController> self(this);
    // The popover is kept by this object and is given a retained reference to it, so the callback
    // holds it weakly rather than adding another strong one.
    _popover->setDidDismiss([self] {
        if (const Ref<VQMediaSearchDisplayViewController> display = self.lock()) {
            if (display->_searchBar) display->_searchBar->resignFirstResponder();
            display->_shownInPopover = false;
        }
    });
    // The flag follows the outcome of presenting, so a popover that could not be shown is not
    // counted as shown.
    if (_popover->presentFromRect(_searchBar->bounds(), *_searchBar, platform::PopoverArrow::up, false)) _shownInPopover = true;
}

void VQMediaSearchDisplayViewController::close()
{
    if (_popover) _popover->dismiss(false);
    // Clearing the flag here makes it right whether or not an unanimated dismissal calls the
    // callback above.
    _shownInPopover = false;
}

void VQMediaSearchDisplayViewController::cancel()
{
    // The delegate or the tab bar controller may release the last reference to this object, so a
    // local one keeps it alive to the end of the method.
    const Ref<VQMediaSearchDisplayViewController> keep = platform::retained(this);
    if (_delegate) _delegate->searchDisplayControllerWasCancelled(*this);
    if (const auto tabs = platform::dynamicRefCast<VQMediaTabBarController>(parentViewController()))
        tabs->removeSubstitueViewController(*this, true);
}

void VQMediaSearchDisplayViewController::setDisplayMode(std::int32_t mode)
{
    VQMediaViewController::setDisplayMode(mode);
    if (_searchBar) {
        // The bar leaves its old place, since each mode shows it somewhere else. Mode 1 gets its
        // size here, while the compact layout sizes it in viewWillAppear.
        _searchBar->removeFromSuperview();
        if (mode == 1) _searchBar->setFrame({0.0, 0.0, 240.0, 44.0});
    }
    if (auto* results = dynamic_cast<VQMediaViewController*>(_searchViewController.get())) results->setDisplayMode(mode);
}

void VQMediaSearchDisplayViewController::viewDidLoad()
{
    VQMediaViewController::viewDidLoad();
    const Ref<platform::NavigationController>& hosting = hostingNavigationController();
    if (_searchViewController) hosting->setViewControllers({_searchViewController}, false);
    const Ref<platform::View> hosted = hosting->view();
    // Constraints pin the hosted view to all four edges. Ones derived from its autoresizing mask
    // could conflict with them, so that translation is switched off first.
    hosted->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(hosted);
    view()->addConstraintsWithVisualFormat("V:|[hostingNavigationController]|", {{"hostingNavigationController", hosted}});
    view()->addConstraintsWithVisualFormat("H:|[hostingNavigationController]|", {{"hostingNavigationController", hosted}});
    addChildViewController(hosting);
    // The results see a compact width class however wide the area around them is.
    hosting->setOverrideHorizontalSizeClass(platform::UserInterfaceSizeClass::compact);
}

void VQMediaSearchDisplayViewController::viewWillAppear(bool animated)
{
    VQMediaViewController::viewWillAppear(animated);
    if (!_searchViewController) return _hostingAppearance.willAppear(_hosting.get(), animated);
    const Ref<platform::NavigationItem> item = _searchViewController->navigationItem();
    const Ref<platform::ViewController> parent = parentViewController();
    // A phone counts as compact even where its width class is regular. Without a parent, the other
    // branch is taken.
    const bool compact = parent && (parent->horizontalSizeClass() == platform::UserInterfaceSizeClass::compact ||
                                    platform::DeviceProfile::current().isPhone());
    if (compact) {
        const platform::Size screen = platform::Screen::mainSize();
        if (_searchBar) {
            const platform::Rect wanted = screen.width > screen.height ? platform::Rect{0, 0, 480, 32} : platform::Rect{0, 0, 320, 44};
            // The bar stands centred between the bar's sides at its own size: in a results area
            // narrower than the screen it is narrowed to keep clear of Cancel.
            const double room = parent->view()->bounds().width - 2.0 * kTitleSideRoom;
            _searchBar->setAutoresizingMask(platform::AutoresizingMask::none);
            // A parent 375 wide leaves 375 - 164 = 211, so on an upright screen the bar shrinks
            // from 320 to 211. At 150 the room would be -14, and the wanted width is kept instead.
            _searchBar->setFrame({0.0, 0.0, room > 0.0 ? std::min(wanted.width, room) : wanted.width, wanted.height});
        }
        item->setRightBarButtonItem(platform::make<platform::BarButtonItem>(platform::LocalizedStrings::main().localizedString("Cancel"),
                                                                            platform::BarButtonItem::Style::done, this, std::string(kSearchCancelAction)));
        item->setTitleView(_searchBar);
    } else {
        // The same navigation item serves both layouts, so whatever an earlier compact appearance
        // put there is removed.
        item->setTitleView(nullptr);
        item->setRightBarButtonItems({});
        _searchViewController->setTitle(platform::LocalizedStrings::main().localizedString("Results"));
    }
    hostingNavigationController()->refreshBarItems();
    _hostingAppearance.willAppear(_hosting.get(), animated);
}

void VQMediaSearchDisplayViewController::viewDidAppear(bool animated)
{
    VQMediaViewController::viewDidAppear(animated);
    _hostingAppearance.didAppear(_hosting.get(), animated);
    // Only mode 0 takes the keyboard focus here, after the hosted controller has been told that it
    // appeared.
    if (displayMode() == 0 && _searchBar) _searchBar->becomeFirstResponder();
}

void VQMediaSearchDisplayViewController::viewWillDisappear(bool animated)
{
    VQMediaViewController::viewWillDisappear(animated);
    _hostingAppearance.willDisappear(_hosting.get(), animated);
}

void VQMediaSearchDisplayViewController::viewDidDisappear(bool animated)
{
    VQMediaViewController::viewDidDisappear(animated);
    _hostingAppearance.didDisappear(_hosting.get(), animated);
}

bool VQMediaSearchDisplayViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kSearchCancelAction || VQMediaViewController::canPerformAction(action, sender);
}

void VQMediaSearchDisplayViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kSearchCancelAction) cancel();
    else VQMediaViewController::performAction(action, sender);
}

void VQMediaSearchDisplayViewController::searchBarTextDidBeginEditing(platform::SearchBar&)
{
    if (_delegate) _delegate->searchDisplayControllerWillBeginSearch(*this);
    showSearchController();
}

void VQMediaSearchDisplayViewController::searchBarTextDidChange(platform::SearchBar&, const std::string& text)
{
    // Text equal to the stored one is not reported again, but having no stored text counts as
    // different even from an empty string. The new text is stored before the delegate hears of it,
    // so a delegate that reads it back finds the current search.
    if (!_searchText || *_searchText != text) {
        setSearchText(text);
        if (_delegate) _delegate->searchDisplayControllerShouldReloadForSearchString(*this, text);
    }
    // This runs even for unchanged text, so a popover closed in the meantime can open again.
    showSearchController();
}

void VQMediaSearchDisplayViewController::searchBarResultsListButtonClicked(platform::SearchBar&)
{
    showSearchController();
}
