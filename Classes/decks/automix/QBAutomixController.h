#pragma once
#include "Classes/decks/MixingModel.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QBCSpotifyTrack;
class QBQueueController;
class QBRampController;
class QBTrack;
class Turntable;
namespace platform {
class Defaults;
class Operation;
class OperationQueue;
}

/// What automix tells the user through: its alerts, and the default list it may set. Adopted
/// by the automix alerts; held weakly. Main thread.
class QBAutomixControllerDelegate {
public:
    virtual ~QBAutomixControllerDelegate() = default;
    virtual bool automixHasDefaultTracks() = 0;
    virtual void automixSetDefaultTracks() = 0;
    virtual void automixHasNoTracks() = 0;
    virtual void automixMatchNotAvailable() = 0;
    virtual void automixMatchCanNotStart() = 0;
    virtual void automixMatchNoResults() = 0;
    virtual void automixMatchError(const platform::Error& error) = 0;
    virtual void automixWithExternalMixerModeNotAvailable() {}
};

/// Plays a list of tracks on decks 1 and 2 without a DJ: keeps the next track loaded on the
/// deck off air, and when the deck on air reaches its out point runs the selected crossfade
/// to the other deck; when the crossfader lands the deck that went off air gets the next
/// track. Tracks come from the play queue first, then from the current list. Outside automix
/// it loads the next or previous track of the list a track was last picked from. Made by the
/// object factory; the newest one is the shared one. Main thread.
class QBAutomixController : public platform::Object {
    QB_OBJECT(QBAutomixController)
public:
    static inline const std::string kRampedToTurntableNotification = "QBAutomixRampedToTurntable";
    static inline const std::string kMatchDidFinishLoadingNotification = "QBAutomixMatchDidFinishLoading";
    static inline const platform::Key kMatchIsLoading{"matchIsLoading"};
    /// How many recommendations one Match lookup asks for.
    static constexpr std::size_t kMatchFetchCount = 100;
    /// Unavailable tracks skipped in one search before the next is handed to the loader anyway.
    static constexpr int kMostUnavailableSkips = 20;
    /// The identifier of all songs of the music library.
    static constexpr std::int64_t kAllSongsPlaylistID = 1111;

    /// The newest controller, or null before the factory made one.
    static platform::Ref<QBAutomixController> sharedInstance();

    /// Over the shared model, queue, ramp controller and settings.
    QBAutomixController();
    /// Over these (which outlive it); the queue may be null.
    QBAutomixController(platform::WeakInterface<MixingModel> model, QBQueueController* queue, QBRampController& ramp,
                        platform::Defaults& defaults);
    ~QBAutomixController() override;

    void setDelegate(platform::WeakInterface<QBAutomixControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const platform::WeakInterface<QBAutomixControllerDelegate>& delegate() const noexcept { return m_delegate; }

    /// The automix button: answers whether automix runs afterwards.
    bool toggleAutomix();
    bool automix() const noexcept { return m_automix; }

    /// The current list: media objects, or track archives.
    const platform::ValueArray& tracks() const noexcept { return m_tracks; }
    /// A different list starts from its beginning.
    void setTracks(platform::ValueArray tracks);
    bool useTracks() const noexcept { return m_useTracks; }
    void setUseTracks(bool use) { m_useTracks = use; }
    std::uint64_t nextTrackIndex() const noexcept { return m_nextTrackIndex; }
    /// Stores the index modulo the number of current tracks.
    void setNextTrackIndex(std::uint64_t index);
    const std::string& playlistName() const noexcept { return m_playlistName; }
    void setPlaylistName(std::string name) { m_playlistName = std::move(name); }
    const platform::Value& playlistID() const noexcept { return m_playlistID; }
    void setPlaylistID(platform::Value id) { m_playlistID = std::move(id); }
    std::int64_t playlistGroupingType() const noexcept { return m_playlistGroupingType; }
    void setPlaylistGroupingType(std::int64_t type) { m_playlistGroupingType = type; }
    /// 0: the current list; 1: the play queue.
    std::int32_t loadingSource() const noexcept { return m_loadingSource; }
    void setLoadingSource(std::int32_t source) { m_loadingSource = source; }
    const std::optional<std::vector<std::uint64_t>>& shuffleMap() const noexcept { return m_shuffleMap; }
    /// A streaming service is installed and its session is valid (never on this desktop).
    bool matchIsAvailable() const;
    /// The track on air is a streaming track or names its artist.
    bool matchCanStart() const;
    bool matchEnabled() const noexcept { return m_matchEnabled; }
    /// Enabling starts the recommendations from their beginning.
    void setMatchEnabled(bool enabled);
    /// Recommendations for the track on air replace the current list; automix starts once more
    /// than one has arrived.
    void startMatch();
    void cancelMatch();
    bool matchIsLoading() const noexcept { return _matchIsLoading; }
    const platform::ValueArray& matchTracks() const noexcept { return _matchTracks; }

    const platform::ValueArray& currentTracks() const;
    std::uint64_t availableTracksCount() const;

    /// Loads the next automix track on `deck`; switches automix off when none is left.
    void loadNextTrackOnTurntable(Turntable& deck, bool showingErrors);
    void loadNextTrackFromLoadingSourceOnTurntable(Turntable& deck);
    void loadPreviousTrackFromLoadingSourceOnTurntable(Turntable& deck);
    std::uint64_t loadingSourceAvailableTracksCount() const;
    std::uint64_t loadingSourcePreviousTracksCount() const;
    /// Crossfades now to `deck`, loading it first when it holds nothing.
    void rampToTurntable(Turntable& deck);
    /// Whether the deck on air has reached its out point.
    bool isTurntableReadyForTransition(Turntable& onAir);
    platform::Ref<Turntable> activeTurntable() const;

private:
    void automixChanged();
    void start();
    void stop();
    void loadDefaultTracksIfNeeded();
    void loadSongIfNeededOnOtherTurntableTo(Turntable& deck);
    bool shuffleApplies() const;
    void prepareShuffleMap();
    /// Loads `item` (a media object, archive or track) on the deck through the song loader.
    bool load(const platform::Value& item, Turntable& deck, bool showingErrors);
    void crossfaderLanded(float crossfade);
    void loadingSucceeded(Turntable& deck);
    void loadingFailed(Turntable& deck);
    void currentTimeChanged(Turntable& deck);
    void playbackFinished(Turntable& deck);
    void makeActive(platform::Ref<Turntable> deck);
    bool isSongLoaded(const Turntable& deck) const;
    void setMatchIsLoading(bool loading);
    void matchResultArrived(const platform::Ref<QBCSpotifyTrack>& track);
    void matchFinished(const std::optional<platform::Error>& error);
    /// The active deck's track of the model.
    platform::Ref<QBTrack> activeTrack() const;

    platform::WeakInterface<MixingModel> m_model;
    platform::Weak<QBQueueController> m_queue;
    QBRampController& m_ramp;
    platform::Defaults& m_defaults;
    platform::WeakInterface<QBAutomixControllerDelegate> m_delegate;
    bool m_automix = false;
    platform::ValueArray m_tracks;
    bool m_useTracks = true;
    std::uint64_t m_nextTrackIndex = 0;
    std::optional<std::vector<std::uint64_t>> m_shuffleMap;
    std::string m_playlistName;
    platform::Value m_playlistID;
    std::int64_t m_playlistGroupingType = -1;
    platform::Ref<Turntable> m_activeTurntable;
    platform::Weak<Turntable> m_lastTurntableThatLoadedTrack;
    bool m_wasInRepeatModeTurntable1 = false;
    bool m_wasInRepeatModeTurntable2 = false;
    std::int32_t m_loadingSource = 0;
    bool m_matchEnabled = false;
    platform::ValueArray _matchTracks;
    bool _matchIsLoading = false;
    platform::Ref<platform::Operation> m_matchLookupOperation;
    platform::Ref<platform::OperationQueue> m_matchLoadingQueue;
    std::uint64_t m_matchLookup = 0;   // counts the lookups started and cancelled
    std::uint64_t m_loadErrorsInARow = 0;
    std::uint64_t m_loadErrorBudget = 0;   // the entries left to try when the errors began
    platform::Observation m_automixObservation;
    std::vector<platform::Observation> m_runningObservations;
    platform::NotificationCenter::Token m_playbackFinishedToken;
};
