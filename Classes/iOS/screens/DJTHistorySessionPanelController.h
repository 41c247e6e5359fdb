#pragma once
#include "Classes/core/QBTrack.h"
#include "Classes/decks/history/QBHistorySession.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableViewController.h"

#include <optional>
#include <string>

namespace platform {
class Button;
class TextField;
}  // namespace platform

/// One history set: the tracks played in it (newest first on the panel of the current set),
/// a row for the sets before it, and the buttons to rename the set and to export and share it
/// as a streaming playlist (enabled when the streaming service can take playlists). A track's
/// row offers to load it onto the free deck. The panel of the current set follows to the next
/// set when a new one starts. Main thread.
class DJTHistorySessionPanelController : public platform::TableViewController, public platform::AlertViewDelegate {
    QB_OBJECT(DJTHistorySessionPanelController)
public:
    static constexpr const char* kPreviousSessionsCellIdentifier = "Cell";
    static constexpr std::int64_t kRenameButtonTag = 1;
    static constexpr std::int64_t kExportButtonTag = 2;
    static constexpr std::int64_t kShareButtonTag = 3;

    /// A panel on the history's current set, made first when there is none.
    static platform::Ref<DJTHistorySessionPanelController> currentHistorySessionController();
    /// `session` is one of the history's sessions (a `QBHistorySession`).
    explicit DJTHistorySessionPanelController(platform::Ref<platform::Object> session);
    ~DJTHistorySessionPanelController() override;

    const platform::Ref<platform::Object>& session() const noexcept { return _session; }
    void setSession(platform::Ref<platform::Object> session);
    const platform::Ref<platform::Button>& exportButton() const noexcept { return _exportButton; }
    const platform::Ref<platform::Button>& shareButton() const noexcept { return _shareButton; }
    const platform::Ref<platform::Button>& renameButton() const noexcept { return _renameButton; }
    /// The field the new name is typed in while renaming, or null.
    const platform::Ref<platform::TextField>& nameField() const noexcept { return _nameField; }
    /// The alert on screen (a track's actions, a refused name), or null.
    const platform::Ref<platform::AlertView>& alert() const noexcept { return _alert; }

    /// Starts renaming: the name field takes the set's name (empty for the untouched current set).
    void a_rename();
    /// Takes the typed name when it is free; else says that a set of that name exists.
    void finishRenaming();
    void a_export();
    void a_share();
    /// The track a row of the first section shows.
    platform::Ref<QBTrack> trackForRow(std::int64_t row);
    bool isRootViewController() const;
    void updateButtonEnabledStates();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// The row's context-menu button: the same as choosing the row.
    void accessoryButtonTappedForRowWithIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

private:
    QBHistorySession* historySession() const;
    std::vector<platform::Ref<QBTrack>> tracks() const;
    bool hasPreviousSessionsRow() const;
    void observeSession();
    /// Rows come and go with the set's tracks, with their animation.
    void tracksDidChange(const platform::Change& change);
    void reloadTable();
    void showTitle();
    void updatePopoverSize();
    platform::Ref<platform::Button> makeButton(std::string_view titleKey, std::int64_t tag,
                                               void (DJTHistorySessionPanelController::*action)());

    platform::Ref<platform::Object> _session;
    platform::Ref<platform::Button> _renameButton;
    platform::Ref<platform::Button> _exportButton;
    platform::Ref<platform::Button> _shareButton;
    platform::Ref<platform::TextField> _nameField;
    platform::Ref<platform::View> _header;
    platform::Ref<platform::TableFooterLabel> _placeholder;
    platform::Ref<platform::AlertView> _alert;
    platform::Ref<QBTrack> _alertTrack;
    bool _observing = false;
    platform::Observation _currentSession;
    platform::Observation _tracks;
    platform::Observation _name;
};
