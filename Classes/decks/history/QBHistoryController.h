#pragma once
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/decks/history/QBHistorySession.h"
#include "Classes/decks/MixingModel.h"
#include "Pellucor/model/VQMediaHistoryDataSource.h"

#include "Classes/decks/history/QBPlaylistExportService.h"

#include "Platform/Foundation/CoalescedFileWriter.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QBTrack;
class Turntable;
namespace platform {
class OperationQueue;
}

/// The history: records which tracks were really heard, deck by deck, in DJ sets. The
/// current set is first in `sessions`, the stored ones follow in the order of "Index.plist"
/// in the folder "Sets" of the data folder. A track is recorded when its deck becomes audible
/// while playing. The current set and the index are written atomically within a second of each
/// change, on every will-deactivate, when the set ends and when it is first named. An index that
/// cannot be read is kept aside and made again from the set files in the folder. Made by the
/// object factory; the newest one is the shared one. Main thread.
class QBHistoryController : public platform::Object, public VQMediaHistoryDataSource {
    QB_OBJECT(QBHistoryController)
public:
    static inline const platform::Key kSessions{"sessions"};
    static inline const platform::Key kCurrentSession{"currentSession"};
    static inline const platform::Key kCurrentTrack{"currentTrack"};
    static inline const std::string kAddedTrackNotification = "QBHistoryAddedTrack";
    static inline const std::string kIndexFileName = "Index.plist";
    /// A set idle this long since its last save ends when the next track is recorded, seconds.
    static constexpr double kSessionIdleLimit = 21600.0;

    /// The newest controller, or null before the factory made one.
    static platform::Ref<QBHistoryController> sharedInstance();

    /// Over the shared model, with "Sets" in the data folder and the wall clock.
    QBHistoryController();
    /// Over `model` (which outlives it), storing in `folder`, telling time by `clock`.
    QBHistoryController(platform::WeakInterface<MixingModel> model, std::string folder, QBHistorySession::Clock clock);
    ~QBHistoryController() override;

    /// The current set, if any, then the stored ones; read on first request.
    platform::ValueArray sessions() override;
    std::size_t countOfSessions();
    platform::Ref<platform::Object> objectInSessionsAtIndex(std::size_t index);
    void insertObjectInSessionsAtIndex(platform::Ref<platform::Object> session, std::size_t index);
    /// Deletes the session and its file.
    void removeObjectFromSessionsAtIndex(std::size_t index) override;

    platform::Ref<QBHistoryCurrentSession> currentSession() const { return m_currentSession; }
    platform::Ref<platform::Object> currentTrack() const { return m_currentTrack; }
    void setCurrentTrack(platform::Ref<platform::Object> track);
    bool isDirty() const noexcept { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }

    /// Ends the current set and starts a new one.
    void addSession() override;
    /// Records `track` in the current set (made when there is none).
    void addTrack(const QBTrack& track);
    bool containsMediaObject(const platform::Object* mediaObject) const override;
    /// `track` is among the last tracks recorded (two; four with the external mixer mode 1).
    bool wasTrackJustAdded(const QBTrack& track) const;
    void createCurrentSessionIfNeeded();
    void createNewCurrentSessionIfNeeded();
    void endCurrentSession();
    void saveCurrentSession();
    /// Writes "Index.plist" now when a change is not on disk yet; false when that write failed.
    bool saveSessionIndex();
    /// The largest index file that is read, in bytes.
    static constexpr std::uint64_t kMaximumIndexBytes = 4u << 20;

    // Sets as playlists of the streaming service -----------------------------------------------
    static inline const std::string kSpotifyURLKey = "spotifyURL";
    static inline const std::string kSpotifyLastTrackIndexKey = "spotifyLastTrackIndex";
    /// The longest playlist name, in characters.
    static constexpr std::size_t kMaxPlaylistNameLength = 255;
    using ExportCallback = std::function<void(const std::optional<QBPlaylistExportService::Playlist>& playlist,
                                              const std::optional<platform::Error>& error)>;

    /// Runs the exports, one at a time.
    static platform::Ref<platform::OperationQueue> exportQueue();
    /// A streaming service is installed and its web session is valid.
    static bool canSaveSessionsAsSpotifyPlaylist();
    static std::optional<platform::URL> savedSpotifyPlaylistURLForSession(QBHistorySession& session);
    /// -1 when none is stored.
    static std::int64_t savedSpotifyPlaylistLastTrackIndexForSession(QBHistorySession& session);
    /// The next save makes a new playlist.
    static void clearSavedSpotifyInfoForSession(QBHistorySession& session);
    /// A session's name as a playlist name: trimmed, "Unnamed Playlist" when empty, at most
    /// 255 characters (never cut inside one).
    static std::string playlistNameForSessionName(const std::string& name);
    /// Puts the session's tracks played since the last save into its playlist (a new one the
    /// first time) and keeps the playlist's link with the session. `callback` gets the outcome
    /// on the main thread, unless the export was cancelled.
    static void saveSessionAsSpotifyPlaylist(QBHistorySession& session, ExportCallback callback);
    /// The same, showing an error as an alert.
    static void saveSessionAsSpotifyPlaylist(QBHistorySession& session);
    /// Saves, then shares the playlist's link.
    static void shareSession(QBHistorySession& session);
    /// The device the share texts name.
    static constexpr const char* kShareDevice = "iPad";
    /// Offers the public link of a playlist through the share sheet, with a text per channel.
    static void shareSpotifyURL(const platform::URL& url, const std::optional<std::string>& name);

    /// The folder the sets are stored in.
    const std::string& folder() const noexcept { return m_folder; }

private:
    void startObserving();
    void observeName(platform::Object& session);
    void loadSessions();
    /// The names of the set files in the folder, the newest first.
    std::vector<std::string> setFileNamesOnDisk() const;
    /// The index changed: it is written within a second.
    void indexChanged();
    platform::Result<std::vector<platform::FileContents>> indexContents();
    void recordIfHeard(Turntable& deck, bool requirePlaying, bool checkJustAdded);
    void record(Turntable& deck);
    void volumeChanged(const std::string& key, const platform::Change& change);
    void crossfadeChanged(const platform::Change& change);
    void deckChanged(Turntable& deck, const platform::Key& key, const platform::Change& change);

    platform::WeakInterface<MixingModel> m_model;
    std::string m_folder;
    QBHistorySession::Clock m_clock;
    std::optional<std::vector<platform::Ref<platform::Object>>> m_sessions;
    platform::Ref<QBHistoryCurrentSession> m_currentSession;
    platform::Ref<platform::Object> m_currentTrack;
    bool m_isDirty = false;
    std::vector<platform::Observation> m_observations;
    std::vector<std::pair<platform::Object*, platform::Observation>> m_nameObservations;
    platform::NotificationCenter::Token m_deactivateToken;
    platform::CoalescedFileWriter m_indexFile;  // last: its thread stops before what it reads goes
};
