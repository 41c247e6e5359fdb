#pragma once
#include "Classes/core/QBTrack.h"
#include "Classes/decks/history/QBHistorySession.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableViewController.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class Button;
class TextField;
class TextInputAlertView;
}  // namespace platform

/// One history set: the tracks played in it (newest first on the panel of the current set),
/// a row for the sets before it, and the buttons to rename the set and to export and share it
/// as a streaming playlist (enabled when the streaming service can take playlists and the set
/// has tracks), each under a name asked for first. A track's row offers to load it onto the
/// free deck, and a streaming track's to share its public web page. The panel of the current set follows to the next set when a new one starts; its
/// new-set button is enabled once the set has tracks. Main thread.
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
    /// The name dialog while it is shown, or null.
    const platform::Ref<platform::TextInputAlertView>& renameAlertView() const noexcept { return _renameAlert; }
    /// The navigation bar's new-set button of the current set's panel, or null.
    const platform::Ref<platform::Button>& newSessionButton() const noexcept { return _newSessionButton; }
    /// Hears the set's name before and after the dialog gave it a new one.
    using RenameCallback = std::function<void(const std::string& oldName, const std::string& newName)>;
    /// The name dialog: `prompt` and `message` over a field with the set's name (empty for the
    /// untouched current set), "Cancel" and "OK" (only for a name that is not blank). A name
    /// another set has brings the dialog back saying so; a free one is the set's, and
    /// `callback` hears of it.
    void renameWithPrompt(const std::string& prompt, const std::string& message, RenameCallback callback);

    /// Starts renaming: the name field takes the set's name (empty for the untouched current set).
    void a_rename();
    /// Takes the typed name when it is free; else says that a set of that name exists.
    void finishRenaming();
    /// Asks for the playlist's name, then saves the set as a playlist (a new name forgets the
    /// playlist saved under the old one first).
    void a_export();
    /// Shares the set's playlist: at once when it was saved before, else once it has a name.
    void a_share();
    /// The track a row of the first section shows.
    platform::Ref<QBTrack> trackForRow(std::int64_t row);
    bool isRootViewController() const;
    void updateButtonEnabledStates();
    /// Offers a streaming track's public web page through the share sheet, with a text for each
    /// destination; nothing for a track without one.
    void shareTrack(const QBTrack& track);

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
    void showRenameAlert(const std::string& title, const std::string& message, const std::string& text);
    void finishRenameAlert(const std::string& typed);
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
    platform::Ref<platform::TextInputAlertView> _renameAlert;
    RenameCallback _renameCallback;
    platform::Ref<platform::Button> _newSessionButton;
    bool _observing = false;
    platform::Observation _currentSession;
    platform::Observation _tracks;
    platform::Observation _name;
};
