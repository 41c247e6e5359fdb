#pragma once
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/TableView.h"

#include <optional>
#include <source_location>

class VQTHistorySessionViewController;
class VQMediaSourceSwitchPresenter;
class VQMediaSourceViewController;

/// The Sessions tab of the History: the sets the host recorded, one row each in the host's
/// order (the current set first), under a "New Session" button. A chosen row opens the set in
/// the session screen: pushed over the list when narrow, beside a 300-point list when wide (the
/// first set shown at once). Edit shows Delete on each row; so does a row swiped to the left,
/// until the next press on the list (or a Delete, or Done). Follows the history's "sessions",
/// a new set sliding in and a deleted one fading out. Its bar holds, when not editing, the
/// display-mode switch (tablet) and the theme switch, Cancel in full screen, and Edit while
/// there are sets, the switch to another source when several are offered, the session screen's
/// layout buttons (rows or grid) at a regular width, and the preview-mode button in full screen
/// while the host can pre-cue. A hardware controller walks the sets and opens one, then drives
/// the session screen. Its saved state is the opened row, which opens again in a new run.
/// Main thread.
class VQTHistoryViewController : public VQMediaSectionViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::TableViewEditingDataSource,
                                 public VQPellucorExternalControl {
    QB_OBJECT(VQTHistoryViewController)
public:
    static constexpr double kListWidth = 300.0;
    static constexpr double kHeaderHeight = 58.0;
    static constexpr double kRowHeight = 50.0;

    VQTHistoryViewController();
    ~VQTHistoryViewController() override;

    const platform::Ref<platform::Object>& dataSource() const noexcept { return _dataSource; }
    /// The history (a VQMediaHistoryDataSource object); observed for "sessions".
    void setDataSource(platform::Ref<platform::Object> source);
    void setSourceViewController(VQMediaSourceViewController* source);

    const platform::Ref<VQTHistorySessionViewController>& sessionViewController() const noexcept { return _sessionScreen; }
    const platform::Ref<platform::TableView>& tableView() const noexcept { return _tableView; }
    const platform::Ref<platform::Button>& addSessionButton() const noexcept { return _addButton; }
    const std::optional<platform::IndexPath>& lastSelectedIndexPath() const noexcept { return _lastSelected; }
    platform::ValueArray sessions();
    /// The session screen stands beside the list.
    bool isTwoPane();

    /// "New Session": the history ends the current set and starts one.
    void addSession();
    void edit();
    bool isEditing() const noexcept { return _editing; }
    /// Full screen, editing empties the session screen (no row stays chosen) and its end opens
    /// the default selection again.
    void setEditing(bool editing);
    /// Opens session `row` in the session screen.
    void showSessionAtRow(std::size_t row, bool animated);
    void restoreDefaultSelection();
    void updateNavigationButtons();
    void layoutViews();

    /// Passes the pressed layout button to the session screen, which takes its tag as the
    /// layout; then the bar shows the new layout's button active.
    void toggleContentLayout(platform::Control& sender);
    /// The chooser of the library's sources over the source button.
    void switchSource();
    const platform::Ref<VQMediaSourceSwitchPresenter>& sourceSwitcher() const noexcept { return _switcher; }

    /// The list base's keys, then the opened row under "selectedPath" (the History container
    /// keeps them in its own saved state too); true when there is state to keep.
    bool saveState(platform::StateArchive& archive) override;
    /// The list base's keys first; then opens the saved row beside the list when it still
    /// exists; a narrow list only remembers it (the default selection opens it once the list
    /// stands beside the set). Otherwise the default selection applies.
    void restoreState(const platform::StateArchive& archive) override;

    // A hardware controller: the list's own highlight until a set is open, then the session screen.
    const std::optional<platform::IndexPath>& externalControlIndexPathForHighlightedRow() const noexcept { return _highlighted; }
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlBack() override;
    void externalControlSelect() override;
    void externalControlTogglePreview() override;
    /// Takes the highlight off its row and forgets it.
    void resetExternalControl();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    /// A list that goes while editing stops editing.
    void viewWillDisappear(bool animated) override;
    void performAction(std::string_view action, platform::Object* sender) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;

    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void willBeginDragging(platform::TableView& table) override { resetExternalControl(); }
    // The rows' own Delete buttons delete; a swipe over a row enters editing, and the end of
    // the swipe's editing leaves it.
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return false; }
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canSwipeToEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return !_editing; }
    void willBeginEditingRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didEndEditingRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void removeSessionAtRow(std::int64_t row);
    /// The look changed: the view and the table take its ground and the rows are shown anew.
    void themeDidChange();
    /// Whether the controller's commands go to the session screen: a set is selected beside the
    /// list, or the session screen is pushed over it.
    bool sessionScreenHasControl();
    /// Moves the list's highlight to `row` (none: away), scrolled to the middle.
    void highlightRow(std::optional<platform::IndexPath> row);
    void moveHighlight(bool down, std::source_location where);
    void sessionsDidChange(const platform::Change* change);
    std::vector<std::string> sessionNames();

    platform::Ref<platform::Object> _dataSource;
    platform::Observation _sessionsObservation;
    platform::Weak<VQMediaSourceViewController> _sourceViewController;
    platform::Ref<VQTHistorySessionViewController> _sessionScreen;
    platform::Ref<platform::TableView> _tableView;
    platform::Ref<platform::View> _header;
    platform::Ref<platform::Button> _addButton;
    platform::Ref<platform::View> _sessionContainer;
    std::optional<platform::IndexPath> _lastSelected;
    std::optional<platform::IndexPath> _highlighted;
    platform::Observation _layoutObservation;
    /// Whether the bar was last built for a compact width.
    std::optional<bool> _barCompact;
    platform::Ref<VQMediaSourceSwitchPresenter> _switcher;
    platform::Ref<platform::Button> _sourceButton;
    platform::NotificationCenter::Token _themeChanges;
    bool _editing = false;
    bool _twoPane = false;
};
