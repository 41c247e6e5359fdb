#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <string_view>

/// The history's sets by name, newest first; a row opens that set's panel. Pushed by the
/// panel of the current set to show the sets before it, with the current set left out. Edit
/// (while there are rows) shows a delete button on each row, and a swipe deletes one; rows
/// come and go with the history's sets, with their animation. Main thread.
class DJTHistoryPanelController : public platform::TableViewController, public platform::TableViewEditingDataSource {
    QB_OBJECT(DJTHistoryPanelController)
public:
    static constexpr const char* kCellIdentifier = "Cell";
    /// The Edit / Done button's action.
    static constexpr std::string_view kEditAction = "edit:";

    DJTHistoryPanelController();
    ~DJTHistoryPanelController() override;

    bool hideCurrentSession() const noexcept { return _hideCurrentSession; }
    void setHideCurrentSession(bool hide) { _hideCurrentSession = hide; }
    /// Whether the current set is left out now: asked to, and there is one.
    bool currentSessionHidden() const;
    /// The session a row shows.
    platform::Ref<platform::Object> sessionForRow(std::int64_t row);

    /// The table, which can delete rows.
    platform::Ref<platform::EditableTableView> editableTable();
    bool isEditing() const noexcept { return _editing; }
    /// Editing on or off: the table's too, and the bar's button follows.
    void setEditing(bool editing, bool animated);
    /// Edit, or Done while editing, with rows to edit; no button without rows.
    void updateNavigationButtons();
    /// Edit ↔ Done.
    void edit();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    /// Opens the row's set.
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override { return true; }
    /// Deletes the row's set from the history.
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void sessionsDidChange(const platform::Change& change);

    bool _hideCurrentSession = false;
    bool _hidingCurrentSession = false;
    bool _editing = false;
    platform::Observation _sessions;
};
