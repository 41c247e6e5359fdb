#pragma once
#include "Classes/iOS/decks/DJTVinylAnimator.h"
#include "Classes/tracks/QBAVAssetExporterDelegate.h"
#include "Classes/tracks/QBSongLoaderCommands.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/AlertView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QBTrack;
class Turntable;

/// The one road by which a chosen track reaches a deck: it waits for the audio setup, makes
/// the track, checks that it can be played now, asks before replacing an audible deck when
/// the user wants that, runs the fly-in and sets the track on the deck. It also shows the
/// alerts of failed loads and copies and pastes a track's audio through the clipboard.
/// One shared instance for the process, installed as the application's song loader. Main thread.
class DJTSongLoader : public platform::Object,
                      public QBSongLoaderCommands,
                      public platform::AlertViewDelegate,
                      public DJTVinylAnimatorDelegate,
                      public QBAVAssetExporterDelegate {
    QB_OBJECT(DJTSongLoader)
public:
    /// The alert tags.
    static constexpr std::int64_t kOtherAlertTag = 0;
    static constexpr std::int64_t kLockQuestionAlertTag = 1;
    static constexpr std::int64_t kNotAvailableAlertTag = 2;
    /// The clipboard type of a track's audio and the size of its pieces.
    static constexpr const char* kAudioType = "public.audio";
    static constexpr std::size_t kPasteboardPieceBytes = 5242880;
    /// Where pasted audio is kept, inside the container's temporary folder.
    static constexpr const char* kPastedAudioFolder = "Pasted Audio";

    DJTSongLoader();
    ~DJTSongLoader() override;

    /// Made on the first call (which also clears pasted audio left by an earlier run) and
    /// installed as the application's song loader; never released.
    static DJTSongLoader& sharedInstance();

    /// The main entry: true when the load started, was scheduled for a retry or became a
    /// question to the user; false when it was refused.
    bool loadMediaObjectOfTypeOnTurntableShowingErrors(const platform::Value& mediaObject, std::uint64_t mediaType,
                                                       Turntable& turntable, bool showingErrors);
    /// Loads an existing track: refused (false) without a track, on a busy deck, or when the
    /// track must not be loaded now.
    bool loadTrackOnTurntableShowingErrors(const platform::Ref<QBTrack>& track, Turntable& turntable, bool showingErrors);
    /// Puts the track on the deck at once, without checks or fly-in.
    void setTrackOnTurntable(const platform::Ref<QBTrack>& track, Turntable& turntable);
    /// Why the track must not be loaded now, or none.
    std::optional<std::string> loadingErrorMessageForTrack(const QBTrack* track) const;
    void showLoadingFailedAlertForTrackWithError(const QBTrack* track, const std::optional<platform::Error>& error);
    /// Says that the track cannot play, naming its file (`fileName`, else the track's name); for
    /// a music-library item it adds "Learn more", which opens the help page about items kept in
    /// the cloud or protected against copying.
    void showTrackNotAvailableAlertForTrack(const QBTrack* track, const std::string& fileName = {});
    /// Takes the alert shown now off screen as its first other button would, without acting
    /// on it; false when none is shown.
    bool dismissCurrentAlertAnimated(bool animated);
    const platform::Ref<platform::AlertView>& currentAlertView() const noexcept { return _currentAlertView; }

    /// Puts the file's audio on the clipboard in pieces of 5 MiB; false when it cannot be read.
    bool copyAudioFile(const std::string& path) override;
    bool canPasteAudio() const;
    /// Writes the clipboard's audio to a file in the temporary folder and sets a track of it
    /// on the deck; the file is deleted once no deck holds it.
    bool pasteAudioOnTurntable(Turntable& turntable);

    /// With undo and fly-in, all media types.
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                 bool showingErrors) override;
    bool loadFileOnInactiveTurntable(const std::string& path) override;
    void vinylAnimationDidStop(DJTVinylAnimator& animator) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;
    /// The export ended: the deck's song takes the exported file, or fails its load.
    void assetExporterDidExportTrack(QBAVAssetExporter& exporter) override;
    void assetExporterDidFailWithError(QBAVAssetExporter& exporter, const std::optional<platform::Error>& error) override;

private:
    void showAlert(platform::Ref<platform::AlertView> alert);
    /// Follows the decks' songs, so pasted files go once no deck holds them.
    void watchDecks();
    void removeUnheldPastedFiles();

    platform::Ref<platform::AlertView> _currentAlertView;
    std::vector<std::string> _pastedFiles;
    std::vector<platform::Observation> _deckSongs;
};
