#pragma once
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/DocumentMenu.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class VQCHistorySessionExportOperation;
class VQTHistorySessionTableHeaderView;
class VQTRenamePromptViewController;

/// The tracks of one played set: a header with the song count, Rename..., More... and Export
/// above one row per track in play order. A tapped row loads on a deck (the whole set as the
/// list, grouping -1); the rows preview in the preview bar; More offers the whole-set actions;
/// Export writes the set as CSV into the temporary folder and offers the file. The session (a
/// VQMediaHistorySession object) is observed for "tracks" and "name". Main thread.
class VQTHistorySessionViewController : public VQMediaTrackContainerViewController, public platform::AlertViewDelegate {
    QB_OBJECT(VQTHistorySessionViewController)
public:
    /// Tags of the alerts the screen shows.
    static constexpr std::int64_t kMoreSheetTag = 1;
    static constexpr std::int64_t kErrorAlertTag = 2;
    /// The longest name given to a session's file, in bytes.
    static constexpr std::size_t kMaximumNameBytes = 200;

    VQTHistorySessionViewController() = default;
    explicit VQTHistorySessionViewController(platform::Ref<platform::Object> session);
    ~VQTHistorySessionViewController() override;

    const platform::Ref<platform::Object>& session() const noexcept { return _session; }
    /// Shows another set (or none).
    void setSession(platform::Ref<platform::Object> session);
    /// The other sessions' names, which a rename must not take; set by the sessions list.
    void setTakenNames(std::function<std::vector<std::string>()> names) { _takenNames = std::move(names); }
    platform::ValueArray tracks() override;

    const platform::Ref<VQTHistorySessionTableHeaderView>& historySessionTableHeaderView();
    void updateHistorySessionTableHeaderView();
    void updatePlaceholderState();

    /// The rename prompt, offering the current name.
    void rename();
    /// Gives the session `typed` as its name, made safe: see `safeSessionName`. Nothing happens
    /// when nothing is left of it.
    void applyRename(const std::string& typed);
    /// `typed` trimmed, without path separators and control characters, without leading dots,
    /// at most kMaximumNameBytes long; " 2", " 3" … added while it is one of `taken`; empty when
    /// nothing is left.
    static std::string safeSessionName(const std::string& typed, const std::vector<std::string>& taken);
    /// The prompt's OK is enabled for `text`: not empty once trimmed.
    static bool shouldEnableDoneButtonForText(const std::string& text);
    const platform::Ref<VQTRenamePromptViewController>& renamePrompt() const noexcept { return _renamePrompt; }

    /// Writes the set as "<name>.csv" into the temporary folder (replacing an older file) and
    /// offers it; an error shows in an alert.
    void exportSession();
    /// The path of the last export's file.
    const std::string& exportFilePath() const noexcept { return _exportPath; }
    const platform::Ref<platform::DocumentMenu>& exportMenu() const noexcept { return _exportMenu; }
    /// The streaming service's playlist export, when one is installed: whether its user is
    /// signed in, and the operation that puts the session's tracks after `lastIndex` (-1: all)
    /// into the playlist `playlist` (none: a new one named `name`).
    struct PlaylistExport {
        std::function<bool()> isAvailable;
        std::function<platform::Ref<VQCHistorySessionExportOperation>(platform::Ref<platform::Object> session, std::string name,
                                                                       std::optional<platform::URL> playlist, std::int64_t lastIndex)>
            makeOperation;
    };
    static void setPlaylistExport(PlaylistExport exporter) { playlistExport() = std::move(exporter); }
    /// The export menu's streaming entry: the name prompt, then `exportAsPlaylistNamed`.
    void exportAsSpotifyPlaylist();
    /// Exports the session into a playlist named after `typed` (the session is renamed to it
    /// first): the tracks since the last export into the same playlist, or all into a new one;
    /// on success the playlist and the last track's index are stored with the session.
    void exportAsPlaylistNamed(const std::string& typed);
    /// `name` trimmed, "Unnamed Playlist" when empty, at most 255 UTF-16 units.
    static std::string playlistNameForName(const std::string& name);
    /// Runs the playlist exports.
    static platform::Ref<platform::OperationQueue> queue();

    /// The More sheet: "Analyze Songs", "Add all to Queue", "Remove all from Queue".
    void showMoreActions();
    const platform::Ref<platform::AlertView>& moreActionSheet() const noexcept { return _moreSheet; }
    const platform::Ref<platform::AlertView>& errorAlert() const noexcept { return _errorAlert; }
    void addAllTracksToQueue();
    void removeAllTracksFromQueue();
    void analyseTracks();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

protected:
    void notifyDelegateTrackWasSelectedAtIndex(const platform::Ref<platform::Object>& track, std::uint64_t index) override;

private:
    static PlaylistExport& playlistExport();
    /// The name prompt titled `title` over the Rename button, offering the session's name;
    /// OK hands the text to `onDone`.
    void showNamePrompt(const std::string& title, std::function<void(VQTHistorySessionViewController&, const std::string&)> onDone);
    void tracksDidChange();
    void nameDidChange();
    platform::ValueArray mediaObjectsOfTracks();
    void showError(const std::string& description);

    platform::Ref<platform::Object> _session;
    platform::Observation _tracksObservation;
    platform::Observation _nameObservation;
    std::function<std::vector<std::string>()> _takenNames;
    platform::Ref<VQTHistorySessionTableHeaderView> _header;
    platform::Ref<VQTRenamePromptViewController> _renamePrompt;
    platform::Ref<platform::PopoverController> _renamePopover;
    platform::Ref<platform::DocumentMenu> _exportMenu;
    platform::Ref<platform::AlertView> _moreSheet;
    platform::Ref<platform::AlertView> _errorAlert;
    std::string _exportPath;
};
