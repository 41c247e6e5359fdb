#pragma once
#include "Pellucor/screens/VQPellucorExternalControl.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/TableViewController.h"

#include <optional>
#include <vector>

class VQMediaTabBarMoreViewController;
class VQMediaSourceViewController;
class VQPellucorViewController;

/// What the More list asks of its tab bar controller.
class VQMediaTabBarMoreViewControllerDelegate {
public:
    virtual ~VQMediaTabBarMoreViewControllerDelegate() = default;
    /// The user chose a tab; the list has pushed its screen already.
    virtual void tabBarMoreViewControllerDidSelectViewController(VQMediaTabBarMoreViewController& list,
                                                                 const platform::Ref<platform::ViewController>& controller) = 0;
    /// All the tabs that may be reordered, in their order.
    virtual std::vector<platform::Ref<platform::ViewController>> customisableViewControllers(VQMediaTabBarMoreViewController& list) = 0;
    /// The user moved a tab: the whole new order.
    virtual void tabBarMoreViewControllerDidCustomiseViewControllers(VQMediaTabBarMoreViewController& list,
                                                                     const std::vector<platform::Ref<platform::ViewController>>& order) = 0;
};

/// The root of the More tab: lists the tabs that do not fit in the bar; choosing one pushes that
/// tab's root screen onto the More tab's own stack. In edit mode it lists every tab, and a row
/// moved gives the tabs a new order at once. A hardware controller walks the listed tabs with a
/// highlighted row of the list's own and opens one, or browses the tab's screen once it is
/// shown. Main thread.
class VQMediaTabBarMoreViewController : public platform::TableViewController,
                                        public platform::TableViewEditingDataSource,
                                        public VQPellucorExternalControl {
    QB_OBJECT(VQMediaTabBarMoreViewController)
public:
    using Controllers = std::vector<platform::Ref<platform::ViewController>>;

    VQMediaTabBarMoreViewController();
    ~VQMediaTabBarMoreViewController() override;

    VQMediaTabBarMoreViewControllerDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(VQMediaTabBarMoreViewControllerDelegate* delegate) { _delegate = delegate; }
    void setLibraryViewController(VQPellucorViewController* library);
    void setSourceViewController(VQMediaSourceViewController* source);

    const Controllers& viewControllers() const noexcept { return _viewControllers; }
    /// Gives a pushed screen back and lists `controllers`.
    void setViewControllers(Controllers controllers);
    /// Pushes the root screen of `controller` (taken from its stack) or `controller` itself.
    void showViewController(const platform::Ref<platform::ViewController>& controller, bool animated);
    /// Gives a pushed screen back to its tab and forgets the choice.
    void reset();
    const platform::Ref<platform::ViewController>& currentViewController() const noexcept { return _currentViewController; }

    bool isEditing() const noexcept { return _editing; }
    void setEditing(bool editing, bool animated);
    /// Edit and Done.
    void edit();
    /// Moves the tab at `from` to `to` among all the tabs (edit mode).
    void moveRow(std::size_t from, std::size_t to);
    /// The rows as listed now: every tab while editing, else the overflow tabs.
    const Controllers& listedViewControllers() const { return _editing ? _customisable : _viewControllers; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, const platform::IndexPath& indexPath) override;
    void willBeginDragging(platform::TableView& table) override { resetExternalControl(); }
    // Rows are only moved, by their grips in edit mode; none is deleted.
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return false; }
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override {}
    bool canMoveRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return _editing; }
    void moveRowAtIndexPath(platform::TableView& table, const platform::IndexPath& from, const platform::IndexPath& to) override;
    /// The list's own look again after the theme changed: its title redrawn, its rows.
    void themeDidChange();

    /// The row the controller's commands highlight; none before the first move.
    const std::optional<std::size_t>& externalControlHighlightedRow() const noexcept { return _highlightedRow; }
    // Nothing in edit mode; with a tab's screen shown they go to that screen (Back then pops
    // it); at the list itself Down and Up move the highlight, Select opens the highlighted tab
    // and Back closes the library.
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlBack() override;
    void externalControlSelect() override;
    void externalControlTogglePreview() override;
    /// Takes the highlight off its row.
    void resetExternalControl();

    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

protected:
    /// The list is the library's table.
    platform::Ref<platform::TableView> makeTableView(platform::TableViewStyle style) override;

private:
    void updateNavigationButtons();
    /// The shown tab's screen that takes commands, while one is shown.
    VQPellucorExternalControl* shownScreenTarget();
    /// Gives `command` to the shown tab's screen; false when none is shown.
    bool passToShownScreen(void (VQPellucorExternalControl::*command)());
    void highlightRow(std::size_t row);

    VQMediaTabBarMoreViewControllerDelegate* _delegate = nullptr;
    platform::Weak<VQPellucorViewController> _library;
    platform::Weak<VQMediaSourceViewController> _source;
    Controllers _viewControllers;
    Controllers _customisable;
    platform::Ref<platform::ViewController> _currentViewController;
    std::optional<std::size_t> _currentRow;
    bool _editing = false;
    std::optional<std::size_t> _highlightedRow;
    platform::NotificationCenter::Token _themeChanges;
};
