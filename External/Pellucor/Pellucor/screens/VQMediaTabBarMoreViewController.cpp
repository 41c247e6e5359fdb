/*
 * Lists the tabs that found no place in the bar, opens them and lets the user reorder the whole
 * set. A tab that is a navigation controller is not pushed itself: showViewController() takes its
 * first screen and pushes that on the list's own navigation controller, and reset() later gives
 * the screen back. While editing, the rows stand for `_customisable`, a copy of all tabs fetched
 * from the delegate, and each real move is reported to it. Commands from an external control go to
 * the pushed screen if it takes them, and otherwise move a highlighted row through the list.
 */
#include "Pellucor/screens/VQMediaTabBarMoreViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/look/VQTImageExtensions.h"
#include "Pellucor/screens/VQMediaEditableTableView.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"

#include <algorithm>

using platform::Ref;
using platform::ViewController;

namespace {

// The Edit and Done buttons send this name to the list, and canPerformAction() and performAction()
// match it.
constexpr std::string_view kMoreEditAction = "edit:";
constexpr std::string_view kMoreCancelAction = "cancel:";

std::string moreLocalized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

}  // namespace

const platform::ClassInfo& VQMediaTabBarMoreViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTabBarMoreViewController>(
        "VQMediaTabBarMoreViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTabBarMoreViewController);

VQMediaTabBarMoreViewController::VQMediaTabBarMoreViewController()
{
    setTitle(moreLocalized("More"));
}

VQMediaTabBarMoreViewController::~VQMediaTabBarMoreViewController() = default;

// The library and the source are held weakly, so the list does not keep them alive, and each use
// must lock the reference and allow for null.
void VQMediaTabBarMoreViewController::setLibraryViewController(VQPellucorViewController* library)
{
    _library = platform::Weak<VQPellucorViewController>(library);
}

void VQMediaTabBarMoreViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    _source = platform::Weak<VQMediaSourceViewController>(source);
}

// loadView() casts the view back to this type to give it the source's style.
Ref<platform::TableView> VQMediaTabBarMoreViewController::makeTableView(platform::TableViewStyle style)
{
    return platform::make<VQMediaEditableTableView>(platform::Rect{}, style);
}

void VQMediaTabBarMoreViewController::loadView()
{
    platform::TableViewController::loadView();
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const Ref<platform::Color> ground = theme ? theme->viewBackgroundColor() : nullptr) view()->setBackgroundColor(ground);
    if (const auto table = platform::dynamicRefCast<VQMediaEditableTableView>(view())) {
        // The style name is the source's prefix with a fixed ending. With no source set by the
        // time the view loads, the table gets no style name.
        const Ref<VQMediaSourceViewController> source = _source.lock();
        if (source) table->setThemeStyleName(platform::Value(source->sourceItem()->themePrefix() + "TableViewStyles"));
    }
    tableView()->setRowHeight(44.0);
    updateNavigationButtons();
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { themeDidChange(); });
}

void VQMediaTabBarMoreViewController::themeDidChange()
{
    if (!isViewLoaded()) return;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const Ref<platform::Color> ground = theme ? theme->viewBackgroundColor() : nullptr) view()->setBackgroundColor(ground);
    // The title drawn again in the new look.
    const std::string title = this->title();
    setTitle({});
    setTitle(title);
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
    tableView()->reloadData();
    updateNavigationButtons();
}

void VQMediaTabBarMoreViewController::moveRowAtIndexPath(platform::TableView&, const platform::IndexPath& from, const platform::IndexPath& to)
{
    // A negative row turns into a huge unsigned number, which moveRow() rejects as out of range.
    moveRow(static_cast<std::size_t>(from.row), static_cast<std::size_t>(to.row));
}

void VQMediaTabBarMoreViewController::viewWillAppear(bool animated)
{
    // The Back button pops a screen without passing through this class, so the screen is returned
    // to its tab here. Otherwise the tab's stack would stay empty and choosing its row again would
    // show nothing.
    reset();
    updateNavigationButtons();
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const Ref<platform::NavigationController> navigation = navigationController(); navigation && theme && navigation->titleLabel())
        navigation->titleLabel()->setFont(theme->defaultFontWithSize(20.0));
    platform::TableViewController::viewWillAppear(animated);
}

void VQMediaTabBarMoreViewController::viewWillDisappear(bool animated)
{
    platform::TableViewController::viewWillDisappear(animated);
    // Editing ends with the list's time on screen, so it comes back with plain rows and the Edit
    // button.
    if (_editing) setEditing(false, false);
}

// Edit and Done send the same action, since edit() just flips the state. The left button is not
// touched while editing. The navigation controller is asked to refresh at the end so that its bar
// takes up the new buttons.
void VQMediaTabBarMoreViewController::updateNavigationButtons()
{
    const Ref<platform::NavigationItem> item = navigationItem();
    if (_editing) {
        item->setRightBarButtonItem(platform::make<platform::BarButtonItem>(moreLocalized("Done"), platform::BarButtonItem::Style::done,
                                                                            this, std::string(kMoreEditAction)));
    } else {
        item->setRightBarButtonItem(platform::make<platform::BarButtonItem>(moreLocalized("Edit"), platform::BarButtonItem::Style::plain,
                                                                            this, std::string(kMoreEditAction)));
        // Cancel has no target: the library, along the responder chain, closes itself.
        if (platform::DeviceProfile::current().isTablet()) item->setLeftBarButtonItems({});
        else
            item->setLeftBarButtonItem(platform::make<platform::BarButtonItem>(moreLocalized("Cancel"), platform::BarButtonItem::Style::plain,
                                                                               nullptr, std::string(kMoreCancelAction)));
    }
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

void VQMediaTabBarMoreViewController::setViewControllers(Controllers controllers)
{
    // Must come before the new list is stored: `_currentRow` is an index into the old one, and the
    // borrowed screen would go to the wrong tab.
    reset();
    _viewControllers = std::move(controllers);
    // While editing, the rows come from `_customisable`, and moveRow() reloads the table itself
    // after the delegate has answered.
    if (!_editing && isViewLoaded()) tableView()->reloadData();
}

// Ignores a controller that is not in the list. The row is remembered so that reset() can find the
// tab the screen came from.
void VQMediaTabBarMoreViewController::showViewController(const Ref<ViewController>& controller, bool animated)
{
    const auto found = std::find(_viewControllers.begin(), _viewControllers.end(), controller);
    if (found == _viewControllers.end()) return;
    _currentRow = static_cast<std::size_t>(found - _viewControllers.begin());
    Ref<ViewController> screen = controller;
    if (const auto tab = platform::dynamicRefCast<platform::NavigationController>(controller)) {
        // A tab whose screen is already out has an empty stack, so showing it a second time pushes
        // nothing.
        if (tab->viewControllers().empty()) return;
        screen = tab->viewControllers().front();
        // The tab lets go of its screen before the push, so that the screen is never in two
        // navigation stacks at once.
        tab->setViewControllers({}, false);
    }
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->pushViewController(screen, animated);
    _currentViewController = screen;
}

// Undoes showViewController(). The pop comes first, so the screen has left this stack before its
// tab takes it back; a plain controller just has its view removed. The row is checked against the
// list before use, and a second call finds nothing to give back.
void VQMediaTabBarMoreViewController::reset()
{
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popToRootViewController(false);
    if (_currentRow && _currentViewController) {
        if (_currentViewController->isViewLoaded()) _currentViewController->view()->removeFromSuperview();
        if (*_currentRow < _viewControllers.size())
            if (const auto tab = platform::dynamicRefCast<platform::NavigationController>(_viewControllers[*_currentRow]))
                tab->pushViewController(_currentViewController, false);
    }
    _currentViewController = nullptr;
    _currentRow.reset();
}

void VQMediaTabBarMoreViewController::setEditing(bool editing, bool animated)
{
    if (editing == _editing) return;
    // External commands are ignored while editing, so a highlight left on could not be moved or
    // cleared by them.
    if (editing) resetExternalControl();
    _editing = editing;
    // Fetched before the reload, which needs the full set of tabs for its rows.
    if (editing && _delegate) _customisable = _delegate->customisableViewControllers(*this);
    if (const auto table = isViewLoaded() ? platform::dynamicRefCast<platform::EditableTableView>(view()) : nullptr) table->setEditing(editing, animated);
    if (isViewLoaded()) tableView()->reloadData();
    updateNavigationButtons();
}

void VQMediaTabBarMoreViewController::edit()
{
    setEditing(!_editing, true);
}

// `to` is the position after the removal: moving 0 to 2 in A, B, C, D first leaves B, C, D and
// then gives B, C, A, D. Does nothing outside editing or for a row out of range.
void VQMediaTabBarMoreViewController::moveRow(std::size_t from, std::size_t to)
{
    if (!_editing || from >= _customisable.size() || to >= _customisable.size()) return;
    const Ref<ViewController> moved = _customisable[from];
    _customisable.erase(_customisable.begin() + static_cast<std::ptrdiff_t>(from));
    _customisable.insert(_customisable.begin() + static_cast<std::ptrdiff_t>(to), moved);
    if (!_delegate) return;
    // A row dropped where it started gives the same order and is not reported. After a report the
    // order is fetched again, because the delegate's version is the one that counts.
    if (_delegate->customisableViewControllers(*this) != _customisable) {
        _delegate->tabBarMoreViewControllerDidCustomiseViewControllers(*this, _customisable);
        _customisable = _delegate->customisableViewControllers(*this);
    }
    if (isViewLoaded()) tableView()->reloadData();
}

std::int64_t VQMediaTabBarMoreViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(listedViewControllers().size());
}

Ref<platform::TableViewCell> VQMediaTabBarMoreViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                   const platform::IndexPath& indexPath)
{
    // A reused cell already has its accessory, inset and style. Title, picture, colour and alpha
    // are set for every row, since a reused cell still carries those of its last one.
    Ref<VQMediaTableViewCell> cell = platform::dynamicRefCast<VQMediaTableViewCell>(table.dequeueReusableCellWithIdentifier("VQMediaTableViewCell"));
    if (!cell) {
        cell = platform::make<VQMediaTableViewCell>("VQMediaTableViewCell");
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
        cell->setImageInset(15.0);  // the picture off the edge, as in the bar
        // The source's row look, as its lists have it.
        if (const Ref<VQMediaSourceViewController> source = _source.lock()) {
            const std::string& prefix = source->sourceItem()->themePrefix();
            cell->setThemeStyleName(platform::Value(prefix + "TableCellViewStyles"));
            cell->detailsView()->setThemeStyleName(platform::Value(prefix + "TableCellDetailsViewStyles"));
        }
    }
    const Controllers& listed = listedViewControllers();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= listed.size()) return cell;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    const Ref<platform::TabBarItem> item = listed[row]->tabBarItem();
    cell->setIndexPath(indexPath);
    cell->detailsView()->setTitle(item->title());
    // The tab's picture as the bar shows it at rest.
    const Ref<platform::Color> quiet = theme ? theme->inactiveTintColor() : nullptr;
    cell->imageView()->setImage(item->image() && quiet ? tintedImageWithColor(*item->image(), *quiet) : item->image());
    // While editing, the tabs the bar shows stand out from those in this list.
    const std::size_t inBar = _editing ? _customisable.size() - std::min(_customisable.size(), _viewControllers.size()) : 0;
    const bool dimmed = _editing && row >= inBar;
    const Ref<platform::Color> primary = theme ? theme->primaryTextColor() : nullptr;
    cell->detailsView()->setTitleColor(dimmed ? platform::Color::white(2.0 / 3.0) : (primary ? primary : platform::Color::blackColor()));
    cell->imageView()->setAlpha(dimmed ? 0.6 : 1.0);
    cell->detailsView()->setNeedsDisplay();
    return cell;
}

void VQMediaTabBarMoreViewController::didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    if (_editing) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= _viewControllers.size()) return;
    const Ref<ViewController> chosen = _viewControllers[row];
    showViewController(chosen, true);
    // Passes on the tab, not the screen taken out of it, so the delegate can find it among its own
    // controllers.
    if (_delegate) _delegate->tabBarMoreViewControllerDidSelectViewController(*this, chosen);
}

bool VQMediaTabBarMoreViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    // Only the edit action is claimed here; Cancel is left to the base class and the responder
    // chain.
    return action == kMoreEditAction || platform::TableViewController::canPerformAction(action, sender);
}

void VQMediaTabBarMoreViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kMoreEditAction) edit();
    else platform::TableViewController::performAction(action, sender);
}

void VQMediaTabBarMoreViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell, const platform::IndexPath& indexPath)
{
    // Sets the state both ways: a highlighted row regains its mark when scrolled back into view,
    // and a cell reused for another row loses it.
    cell.setHighlighted(_highlightedRow && static_cast<std::size_t>(indexPath.row) == *_highlightedRow);
}

// Null when the list itself is on top, or when the top screen does not take external commands. The
// pointer is borrowed and good only while that screen stays alive.
VQPellucorExternalControl* VQMediaTabBarMoreViewController::shownScreenTarget()
{
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation || navigation->topViewController().get() == this) return nullptr;
    return dynamic_cast<VQPellucorExternalControl*>(navigation->topViewController().get());
}

// The result tells the caller whether the command has been dealt with; on false it acts on the
// list instead.
bool VQMediaTabBarMoreViewController::passToShownScreen(void (VQPellucorExternalControl::*command)())
{
    VQPellucorExternalControl* screen = shownScreenTarget();
    if (screen) (screen->*command)();
    return screen != nullptr;
}

void VQMediaTabBarMoreViewController::resetExternalControl()
{
    if (!_highlightedRow) return;
    // A row scrolled out of view may have no cell. Clearing `_highlightedRow` is enough then, as
    // willDisplayCell() sets the mark anew when the row returns.
    if (isViewLoaded())
        if (const Ref<platform::TableViewCell> cell = tableView()->cellForRowAtIndexPath({0, static_cast<std::int64_t>(*_highlightedRow)}))
            cell->setHighlighted(false);
    _highlightedRow.reset();
}

void VQMediaTabBarMoreViewController::highlightRow(std::size_t row)
{
    // Stored before scrolling, so that a row still out of view is marked by willDisplayCell() when
    // it arrives.
    _highlightedRow = row;
    if (_viewControllers.empty()) return;
    const platform::IndexPath path{0, static_cast<std::int64_t>(row)};
    const Ref<platform::TableView> table = tableView();
    table->scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::middle, true);
    if (const Ref<platform::TableViewCell> cell = table->cellForRowAtIndexPath(path)) cell->setHighlighted(true);
}

void VQMediaTabBarMoreViewController::externalControlDown()
{
    if (_editing || passToShownScreen(&VQPellucorExternalControl::externalControlDown)) return;
    runGuarded(
        [&] {
            std::size_t target = 0;
            // The first command highlights row 0, and on the last row the highlight stays put. The
            // target is worked out before resetExternalControl() forgets the old row.
            if (_highlightedRow) {
                if (*_highlightedRow + 1 >= _viewControllers.size()) return;
                target = *_highlightedRow + 1;
                resetExternalControl();
            }
            highlightRow(target);
        },
        [this] { _highlightedRow.reset(); });
}

void VQMediaTabBarMoreViewController::externalControlUp()
{
    if (_editing || passToShownScreen(&VQPellucorExternalControl::externalControlUp)) return;
    runGuarded(
        [&] {
            std::size_t target = 0;
            if (_highlightedRow) {
                // The list may have become shorter since the row was highlighted: with row 6
                // marked and 3 tabs left, this gives 3 and the target is 2, the last row. Row 0
                // stays at 0.
                const std::size_t row = std::min(*_highlightedRow, _viewControllers.size());
                resetExternalControl();
                target = row == 0 ? 0 : row - 1;
            }
            highlightRow(target);
        },
        [this] { _highlightedRow.reset(); });
}

void VQMediaTabBarMoreViewController::externalControlSelect()
{
    if (_editing || passToShownScreen(&VQPellucorExternalControl::externalControlSelect)) return;
    runGuarded(
        [&] {
            // The stored row may lie past the end of a list that has since become shorter.
            if (!_highlightedRow || *_highlightedRow >= _viewControllers.size()) return;
            // The row flashes as it opens.
            if (const Ref<platform::TableViewCell> cell = tableView()->cellForRowAtIndexPath({0, static_cast<std::int64_t>(*_highlightedRow)})) {
                cell->setHighlighted(false);
                cell->setHighlighted(true);
            }
            const Ref<ViewController> chosen = _viewControllers[*_highlightedRow];
            showViewController(chosen, true);
            if (_delegate) _delegate->tabBarMoreViewControllerDidSelectViewController(*this, chosen);
        },
        [this] { _highlightedRow.reset(); });
}

// With a screen pushed, that screen handles the command first and is then popped. On the list
// itself, the highlight goes and the library is cancelled.
void VQMediaTabBarMoreViewController::externalControlBack()
{
    if (_editing) return;
    if (VQPellucorExternalControl* screen = shownScreenTarget()) {
        screen->externalControlBack();
        if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popViewController(true);
        return;
    }
    resetExternalControl();
    if (const Ref<VQPellucorViewController> library = _library.lock()) library->cancel();
}

void VQMediaTabBarMoreViewController::externalControlTogglePreview()
{
    // The list has no preview of its own, so the command is dropped when no pushed screen takes
    // it.
    if (!_editing) passToShownScreen(&VQPellucorExternalControl::externalControlTogglePreview);
}
