#pragma once
#include "Pellucor/screens/VQMediaSectionViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/TableView.h"

#include <optional>

class VQTHistorySessionViewController;
class VQMediaSourceViewController;

/// The Sessions tab of the History: the sets the host recorded, one row each in the host's
/// order (the current set first), under a "New Session" button. A chosen row opens the set in
/// the session screen: pushed over the list when narrow, beside a 300-point list when wide (the
/// first set shown at once). Edit shows Delete on each row; so does a row swiped to the left,
/// until the next press on the list (or a Delete, or Done). Follows the history's "sessions",
/// a new set sliding in and a deleted one fading out. Its bar holds, when not editing, the
/// display-mode switch (tablet) and the theme switch, Cancel in full screen, and Edit while
/// there are sets. Its saved state is the opened row. Main thread.
class VQTHistoryViewController : public VQMediaSectionViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::TableViewEditingDataSource {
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
    void setEditing(bool editing);
    /// Opens session `row` in the session screen.
    void showSessionAtRow(std::size_t row, bool animated);
    void restoreDefaultSelection();
    void updateNavigationButtons();
    void layoutViews();

    /// Writes the opened row under "selectedPath"; true when there is state to keep.
    bool saveState(platform::StateArchive& archive) const;
    /// Opens the saved row when it still exists, else restores the default selection.
    void restoreState(const platform::StateArchive& archive);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void performAction(std::string_view action, platform::Object* sender) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;

    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    // The rows' own Delete buttons delete; a swipe over a row enters editing, and the end of
    // the swipe's editing leaves it.
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return false; }
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canSwipeToEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return !_editing; }
    void willBeginEditingRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didEndEditingRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void removeSessionAtRow(std::int64_t row);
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
    bool _editing = false;
    bool _twoPane = false;
};
