/*
 * Turns mixer and deck changes into a log of played tracks, keeps the list of sets and its index
 * file in step, and exports sets as playlists. Observers set up at construction lead to
 * volumeChanged, crossfadeChanged or deckChanged, which filter the change and end in addTrack on
 * the current set. The list is read lazily: while m_sessions is disengaged, a current set can
 * exist that is not in it yet, and loadSessions puts it first later. List changes go through
 * indexChanged, and the writer asks indexContents for the text when it writes. Ending a set swaps
 * the live object at the front for a stored one. The export half is static and keeps its state in
 * the session's attributes.
 */
#include "Classes/decks/history/QBHistoryController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBErrorAlert.h"
#include "Classes/core/QBListFile.h"
#include "Classes/core/QBTShareSheetFactory.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/decks/history/QBHistorySavedSession.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/ShareSheet.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <chrono>

namespace {

using platform::Ref;

// Holds a plain pointer that owns nothing: the constructor sets it and the destructor clears it,
// so the shared instance lives only as long as someone else holds it.
QBHistoryController*& sharedHistory()
{
    static QBHistoryController* shared = nullptr;
    return shared;
}

// Null when the object is not a session. insertObjectInSessionsAtIndex refuses such objects, which
// is why code that walks m_sessions uses the result without a check.
QBHistorySession* sessionOf(platform::Object* object) { return dynamic_cast<QBHistorySession*>(object); }

// Bounds the channel number that volumeChanged reads from the end of an observed key.
constexpr std::int32_t kDeckCount = 2;
/// The external mixer mode in which a track among the last four counts as just played.
constexpr std::int32_t kExternalMixerModeWithLongerMemory = 1;
constexpr std::size_t kKeptUnreadableIndexes = 3;

}  // namespace

// Only currentTrack can be set by key; the other two have getters alone. Reading "sessions" by key
// goes through sessions() and so loads the list from disk the first time.
const platform::ClassInfo& QBHistoryController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBHistoryController>("QBHistoryController", platform::Object::staticClassInfo())
            .property(kSessions, platform::ValueKind::array,
                      [](platform::Object& o) { return platform::Value(static_cast<QBHistoryController&>(o).sessions()); })
            .property(kCurrentSession, platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<QBHistoryController&>(o).currentSession()); })
            .property(kCurrentTrack, &QBHistoryController::currentTrack, &QBHistoryController::setCurrentTrack);
    return info;
}

QB_REGISTER_CLASS(QBHistoryController);

Ref<QBHistoryController> QBHistoryController::sharedInstance() { return Ref<QBHistoryController>(sharedHistory()); }

QBHistoryController::QBHistoryController()
    : QBHistoryController(MixingModel::shared(), platform::paths::join(platform::ApplicationContainer::dataFolder(), "Sets"),
                          [] { return platform::Date::now(); })
{
}

// The index writer asks for its contents on the main thread because indexContents walks m_sessions
// and m_currentSession, which belong to that thread. A newly built controller takes over as the
// shared one at once.
QBHistoryController::QBHistoryController(platform::WeakInterface<MixingModel> model, std::string folder,
                                         QBHistorySession::Clock clock)
    : m_model(model), m_folder(std::move(folder)), m_clock(std::move(clock)),
      m_indexFile("the list of DJ sets", platform::CoalescedFileWriter::ContentsThread::main, [this] { return indexContents(); })
{
    QB_ASSERT_MAIN_THREAD();
    sharedHistory() = this;
    startObserving();
}

QBHistoryController::~QBHistoryController()
{
    // A newer controller may have taken the shared place already. If A is made, then B, the end of
    // A must leave B registered.
    if (sharedHistory() == this) sharedHistory() = nullptr;
}

void QBHistoryController::setCurrentTrack(Ref<platform::Object> track)
{
    // The notice lives until the end of the scope, so the assignment happens inside it. The other
    // changes of observed properties here use the same pattern.
    const platform::ChangeNotice notice(*this, kCurrentTrack);
    m_currentTrack = std::move(track);
}

// The list ------------------------------------------------------------------------------------

void QBHistoryController::loadSessions()
{
    if (m_sessions) return;
    // An engaged optional means "loaded", even when the list is empty. It is engaged before
    // anything is read, so a call that comes back here during loading returns at once instead of
    // reading again.
    m_sessions.emplace();
    // A set started before the list was first read was not inserted by
    // createCurrentSessionIfNeeded, so it takes its place at the front here.
    if (m_currentSession) {
        m_sessions->push_back(m_currentSession);
        observeName(*m_currentSession);
    }
    const std::string indexPath = platform::paths::join(m_folder, kIndexFileName);
    std::vector<std::string> names;
    std::size_t skipped = 0;
    // There are three cases: a readable index gives the order, an unreadable one is replaced from
    // the folder, and a missing one is rebuilt too. A missing index is marked as changed only if
    // sets were found, so an empty folder does not cause a write.
    if (platform::FileManager::exists(indexPath)) {
        const auto read = platform::PropertyList::readFile(indexPath, kMaximumIndexBytes);
        if (read && read->isArray()) {
            for (const platform::Value& entry : read->asArray()) {
                // The names are joined to m_folder to make paths, so only plain file names are
                // accepted; other entries are counted for the warning and dropped.
                if (entry.isString() && QBHistorySession::isPlainFileName(entry.asString())) names.push_back(entry.asString());
                else ++skipped;
            }
        } else {
            // What may still be recovered from it is kept; the sets themselves are all on disk.
            const auto aside = platform::FileManager::keepAside(indexPath, kKeptUnreadableIndexes);
            platform::log("Warning: %@ is not a list of sessions (%@); %@, and the list is made again from the sets in its folder",
                          indexPath, read ? std::string("not a list") : read.error().description(),
                          aside ? "it is kept as " + *aside : "it could not be kept aside: " + aside.error().description());
            names = setFileNamesOnDisk();
            indexChanged();
        }
    } else {
        names = setFileNamesOnDisk();
        if (!names.empty()) indexChanged();
    }
    for (const std::string& name : names) {
        // The current set may already have a file that the index or the folder names. Without this
        // test it would appear twice, once live and once stored.
        if (m_currentSession && name == m_currentSession->fileName()) continue;
        if (const Ref<QBHistorySavedSession> session = QBHistorySavedSession::withName(m_folder, name)) {
            m_sessions->push_back(session);
            observeName(*session);
        }
    }
    if (skipped > 0) platform::log("Warning: skipped %lu entries of %@ that name no session file", skipped, indexPath);
}

// Gives names without the extension, the form the index holds. The index file itself is left out
// by name, and folders and symbolic links are passed over. Files with equal modification dates are
// ordered by name, so the result does not depend on the order of the folder listing. A folder that
// cannot be listed counts as empty.
std::vector<std::string> QBHistoryController::setFileNamesOnDisk() const
{
    const auto entries = platform::FileManager::contentsOfFolder(m_folder);
    if (!entries) return {};
    const std::string suffix = "." + QBHistorySession::kExtension;
    std::vector<std::pair<double, std::string>> found;
    for (const std::string& entry : *entries) {
        if (entry == kIndexFileName || !entry.ends_with(suffix)) continue;
        const std::string name = entry.substr(0, entry.size() - suffix.size());
        if (!QBHistorySession::isPlainFileName(name)) continue;   // hidden files, temporary files of a write
        const auto attributes = platform::FileManager::attributes(platform::paths::join(m_folder, entry));
        if (!attributes || attributes->isFolder || attributes->isSymbolicLink) continue;
        found.emplace_back(attributes->modificationDate.timeIntervalSince1970(), name);
    }
    // A set's file is written last when the set ends: the newest sets come first, as in the index.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<std::string> names;
    for (auto& [date, name] : found) names.push_back(std::move(name));
    return names;
}

platform::ValueArray QBHistoryController::sessions()
{
    loadSessions();
    return platform::ValueArray(m_sessions->begin(), m_sessions->end());
}

std::size_t QBHistoryController::countOfSessions()
{
    loadSessions();
    return m_sessions->size();
}

Ref<platform::Object> QBHistoryController::objectInSessionsAtIndex(std::size_t index)
{
    loadSessions();
    // An index past the end gives null rather than an error.
    return index < m_sessions->size() ? (*m_sessions)[index] : nullptr;
}

// The observation is stored with the session's address so that it can be found and dropped when
// the session leaves the list. A rename flushes the index at once instead of waiting for the
// delayed write.
void QBHistoryController::observeName(platform::Object& session)
{
    m_nameObservations.emplace_back(&session, session.observe("name", platform::Observe::newValue, [this](const platform::Change&) {
        indexChanged();
        saveSessionIndex();
    }));
}

void QBHistoryController::insertObjectInSessionsAtIndex(Ref<platform::Object> session, std::size_t index)
{
    loadSessions();
    if (!session || !sessionOf(session.get())) return;
    // Clamped before the notice is made, so observers are told the real position: asking for 9 in
    // a list of 3 appends at 3.
    index = std::min(index, m_sessions->size());
    const platform::ChangeNotice notice(*this, kSessions, platform::ChangeKind::insertion, {index});
    m_sessions->insert(m_sessions->begin() + static_cast<std::ptrdiff_t>(index), session);
    observeName(*session);
    indexChanged();
}

// Takes out the set, its file and its name observation. The local reference keeps the session
// alive until the end, although the list and m_currentSession let go of it on the way. A file that
// cannot be deleted is only logged; the set still leaves the list and the index.
void QBHistoryController::removeObjectFromSessionsAtIndex(std::size_t index)
{
    loadSessions();
    if (index >= m_sessions->size()) return;
    const Ref<platform::Object> session = (*m_sessions)[index];
    const std::string path = QBHistorySession::sessionPath(m_folder, sessionOf(session.get())->fileName());
    // This must come before the file is deleted, or a pending write of the current set could put
    // the file back.
    if (auto* current = dynamic_cast<QBHistoryCurrentSession*>(session.get())) current->discardUnsavedChanges();
    if (platform::FileManager::exists(path)) {
        if (const auto removed = platform::FileManager::remove(path); !removed)
            platform::log("Error: %@", removed.error().description());
    }
    if (session == m_currentSession) {
        const platform::ChangeNotice notice(*this, kCurrentSession);
        m_currentSession = nullptr;
    }
    // Entries are matched by address alone, so the observation has to go while the session is
    // still alive; a later object could be given the same address.
    std::erase_if(m_nameObservations, [&](const auto& entry) { return entry.first == session.get(); });
    const platform::ChangeNotice notice(*this, kSessions, platform::ChangeKind::removal, {index});
    m_sessions->erase(m_sessions->begin() + static_cast<std::ptrdiff_t>(index));
    indexChanged();
}

void QBHistoryController::indexChanged()
{
    // The flag stays up until saveSessionIndex succeeds or setIsDirty lowers it. A delayed write
    // that the writer does by itself does not touch it.
    m_isDirty = true;
    m_indexFile.noteChange();
}

// Builds the index from the list as it stands at the moment of writing. Sets without a file are
// left out, so an empty current set is not named until its first track is in.
platform::Result<std::vector<platform::FileContents>> QBHistoryController::indexContents()
{
    loadSessions();
    platform::ValueArray names;
    for (const Ref<platform::Object>& session : *m_sessions) {
        const std::string fileName = sessionOf(session.get())->fileName();
        // The current set's file is written beside the index, perhaps a moment after it.
        const bool willHaveFile = session == m_currentSession && m_currentSession->countOfTracks() > 0;
        if (willHaveFile || platform::FileManager::exists(QBHistorySession::sessionPath(m_folder, fileName)))
            names.emplace_back(fileName);
    }
    return QBListFile::contents(platform::Value(std::move(names)), platform::paths::join(m_folder, kIndexFileName));
}

bool QBHistoryController::saveSessionIndex()
{
    // After a failed write the dirty flag stays up, so the caller can see that the index is still
    // to be saved.
    if (!m_indexFile.flush()) return false;
    m_isDirty = false;
    return true;
}

// The current set -----------------------------------------------------------------------------

void QBHistoryController::createCurrentSessionIfNeeded()
{
    if (m_currentSession) return;
    {
        // The inner scope closes this notice before the list changes, so observers of the list
        // already find the new current set in place.
        const platform::ChangeNotice notice(*this, kCurrentSession);
        m_currentSession = platform::make<QBHistoryCurrentSession>(m_folder, m_clock);
    }
    if (m_sessions) insertObjectInSessionsAtIndex(m_currentSession, 0);
}

// Only ends a set that has been idle too long; the caller makes the next one. The limit of 21600
// seconds is six hours and must be exceeded: with an end date of 10:00:00, a track at 16:00:00
// still joins the set and one at 16:00:01 does not. A set that is empty or has no end date is
// kept.
void QBHistoryController::createNewCurrentSessionIfNeeded()
{
    if (!m_currentSession || m_currentSession->countOfTracks() == 0) return;
    const auto ended = m_currentSession->endDate();
    if (ended && m_clock().timeIntervalSince(*ended) > kSessionIdleLimit) endCurrentSession();
}

void QBHistoryController::saveCurrentSession()
{
    // A clean set returns here, so deactivating the application with nothing new writes nothing.
    if (!m_currentSession || !m_currentSession->isDirty()) return;
    m_currentSession->save();
    indexChanged();
    saveSessionIndex();
}

// Saves the current set and replaces it in the list by a stored session made from the same tracks.
// An empty set is removed instead of stored. The local reference keeps the set usable after the
// list has let it go.
void QBHistoryController::endCurrentSession()
{
    if (!m_currentSession) return;
    const Ref<QBHistoryCurrentSession> ending = m_currentSession;
    const bool hasTracks = ending->countOfTracks() > 0;
    // The list is loaded while the set is still the current one, so that loadSessions puts it at
    // the front, where the swap below looks for it.
    if (hasTracks) loadSessions();
    saveCurrentSession();
    if (m_sessions) {
        if (hasTracks) {
            const Ref<QBHistorySavedSession> stored =
                QBHistorySavedSession::withName(m_folder, ending->fileName(), ending->sessionTracks());
            // The removal has its own scope, so its notice is finished before the insertion below
            // sends another. The name observation of the live object goes with it; the insertion
            // sets up one for the stored object.
            if (!m_sessions->empty() && m_sessions->front() == ending) {
                std::erase_if(m_nameObservations, [&](const auto& entry) { return entry.first == ending.get(); });
                const platform::ChangeNotice notice(*this, kSessions, platform::ChangeKind::removal, {0});
                m_sessions->erase(m_sessions->begin());
            }
            if (stored) insertObjectInSessionsAtIndex(stored, 0);
        } else if (!m_sessions->empty() && m_sessions->front() == ending) {
            removeObjectFromSessionsAtIndex(0);
        }
    }
    const platform::ChangeNotice notice(*this, kCurrentSession);
    m_currentSession = nullptr;
}

void QBHistoryController::addSession()
{
    // During the quarter of a second there is no current set. A track recorded in that time makes
    // its own, and the delayed call then finds it and does nothing.
    if (m_currentSession && m_currentSession->countOfTracks() == 0) {
        endCurrentSession();
        // The list shows the removal first, then the new empty set.
        platform::RunLoop::main().performAfterDelay<QBHistoryController>(
            *this, std::chrono::milliseconds(250), [](QBHistoryController& history) { history.createCurrentSessionIfNeeded(); });
        return;
    }
    endCurrentSession();
    createCurrentSessionIfNeeded();
}

// Ends an idle set first and then makes one if none is left, so m_currentSession is not null from
// there on. The local reference keeps the track alive until the notification has been posted.
void QBHistoryController::addTrack(const QBTrack& track)
{
    const Ref<QBTrack> keep(const_cast<QBTrack*>(&track));
    createNewCurrentSessionIfNeeded();
    createCurrentSessionIfNeeded();
    // Stays 0 when the track is on neither deck or the model is gone.
    std::int32_t deckNumber = 0;
    if (const auto model = m_model.lock()) {
        for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()})
            if (deck->songTrack().get() == &track) deckNumber = deck->turntableNumber();
    }
    const bool first = m_currentSession->countOfTracks() == 0;
    m_currentSession->addTrack(track, deckNumber);
    // The index leaves out an empty set, so it changes only with the first track. The count is
    // read again because only a track that was really added matters.
    if (first && m_currentSession->countOfTracks() > 0) indexChanged();
    platform::NotificationCenter::defaultCenter().post(kAddedTrackNotification, keep.get());
}

bool QBHistoryController::containsMediaObject(const platform::Object* mediaObject) const
{
    return m_currentSession && m_currentSession->containsMediaObject(mediaObject);
}

// Compares from the newest track backwards, by isEqual and not by identity. With A, B, C, D, E
// recorded, a memory of 2 looks at E and D, and a memory of 4 at E, D, C and B. A shorter set ends
// the loop early.
bool QBHistoryController::wasTrackJustAdded(const QBTrack& track) const
{
    if (!m_currentSession) return false;
    const auto& tracks = m_currentSession->trackObjects();
    const auto model = m_model.lock();
    const std::size_t memory = model && model->mixer()->mode() == kExternalMixerModeWithLongerMemory ? 4 : 2;
    for (std::size_t back = 1; back <= memory && back <= tracks.size(); ++back)
        if (tracks[tracks.size() - back]->isEqual(track)) return true;
    return false;
}

// Watching the decks --------------------------------------------------------------------------

void QBHistoryController::startObserving()
{
    const auto model = m_model.lock();
    if (!model) return;
    // The crossfade and volume handlers compare old and new values to find the moment of change,
    // so they need both. The deck handlers look only at the new one.
    const auto both = platform::Observe::newValue | platform::Observe::oldValue;
    m_observations.push_back(
        model.object()->observe("mixer.masterCrossfade", both,
                                [this](const platform::Change& change) { crossfadeChanged(change); }));
    for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
        for (const platform::Key& key : {Song::kLoadingSuccess, Turntable::kAboutToLoadNewSong, Turntable::kIsPlaying}) {
            // Loading success belongs to the song, so it is watched through the deck's song, while
            // the handler still gets the plain key to compare with.
            const std::string path = key == Song::kLoadingSuccess ? "song.loadingSuccess" : key.name();
            m_observations.push_back(deck->observe(
                path, platform::Observe::newValue,
                [this, weak = platform::Weak<Turntable>(deck.get()), key](const platform::Change& change) {
                    // The observation holds the deck weakly, so it does not keep the deck alive; a
                    // change that arrives after the deck is gone is dropped.
                    if (const Ref<Turntable> strong = weak.lock()) deckChanged(*strong, key, change);
                }));
        }
        for (const std::string& key : {platform::format("audibleVolume%d", deck->turntableNumber()),
                                       platform::format("volumeEffectChannel%d", deck->turntableNumber())}) {
            // For deck 1 the paths are "mixer.audibleVolume1" and
            // "mixer.volumeEffectChannel1.currentValue". The handler receives the short key, whose
            // last character is the channel number.
            const std::string path = key.starts_with("volume") ? "mixer." + key + ".currentValue" : "mixer." + key;
            m_observations.push_back(
                model.object()->observe(path, both, [this, key](const platform::Change& change) { volumeChanged(key, change); }));
        }
    }
    m_deactivateToken = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillDeactivateNotification, nullptr, [this](const platform::Notification&) { saveCurrentSession(); });
}

void QBHistoryController::record(Turntable& deck)
{
    if (const Ref<QBTrack> track = deck.songTrack()) addTrack(*track);
}

// The common gate before recording: the deck needs a track whose song has loaded. The two flags
// let a caller leave out a test that its own event already settles or that must not apply.
void QBHistoryController::recordIfHeard(Turntable& deck, bool requirePlaying, bool checkJustAdded)
{
    const auto model = m_model.lock();
    const Ref<QBTrack> track = deck.songTrack();
    if (!model || !track || !deck.song()->loadingSuccess()) return;
    if (requirePlaying && !deck.isPlaying()) return;
    if (checkJustAdded && wasTrackJustAdded(*track)) return;
    record(deck);
}

void QBHistoryController::volumeChanged(const std::string& key, const platform::Change& change)
{
    const auto model = m_model.lock();
    if (!model || !model->mixer()->isModeInternal()) return;
    const Mixer& mixer = *model->mixer();
    // Works because the keys end in a single digit: '2' minus '0' gives 2. Anything outside the
    // deck range is dropped before it reaches the mixer.
    const std::int32_t channel = key.back() - '0';
    if (channel < 1 || channel > kDeckCount) return;
    const bool assigned = mixer.crossfadeAssignmentForChannel(channel) != 0;
    // Each channel listens to one of its two keys. Without a crossfader assignment the audible
    // volume counts; with one, the volume effect counts, and only while the channel is audible.
    // The other key is ignored, so one fader move is not handled twice.
    if (key.starts_with("audibleVolume") ? assigned : (!assigned || mixer.audibleVolumeForChannel(channel) <= 0.0f)) return;
    // Only the step up from exactly zero counts: 0 to 0.3 records the track, 0.3 to 0.8 does not.
    if (!(change.oldValue.toFloat() == 0.0f && change.newValue.toFloat() > 0.0f)) return;
    if (const Ref<Turntable> deck = model->turntableNumber(channel)) recordIfHeard(*deck, true, true);
}

void QBHistoryController::crossfadeChanged(const platform::Change& change)
{
    const auto model = m_model.lock();
    if (!model || !model->mixer()->isModeInternal()) return;
    const float value = change.newValue.toFloat();
    // Only arriving at an end counts. Moving from 0.4 to 0 gives side 1, from 0.4 to 1 gives side
    // 2, and from 0.2 to 0.7 nothing. A notice that repeats the same value is ignored.
    if (value == change.oldValue.toFloat() || (value != 0.0f && value != 1.0f)) return;
    const std::int32_t side = value == 0.0f ? 1 : 2;
    for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()})
        if (model->mixer()->crossfadeAssignmentForChannel(deck->turntableNumber()) == side && model->isTurntableAudible(deck.get()))
            recordIfHeard(*deck, true, true);
}

void QBHistoryController::deckChanged(Turntable& deck, const platform::Key& key, const platform::Change& change)
{
    const auto model = m_model.lock();
    if (!model) return;
    // Without the internal mixer, a new song about to load on one deck is the sign that the others
    // are being heard: if deck 2 is playing while deck 1 loads, the track of deck 2 is recorded.
    // The just-added test keeps a second load from recording it again.
    if (!model->mixer()->isModeInternal()) {
        if (key != Turntable::kAboutToLoadNewSong) return;
        for (const Ref<Turntable>& other : model->otherTurntablesTo(deck)) {
            const Ref<QBTrack> track = other->songTrack();
            if (!other->isPlaying() || !track || wasTrackJustAdded(*track)) continue;
            model->setActiveTurntableExternalMixerMode(other);
            record(*other);
        }
        return;
    }
    // Stopping and a cleared loading flag arrive here as false and are dropped.
    if (!change.newValue.toBool() || !model->isTurntableAudible(&deck)) return;
    // Starting to play needs no second test of playing, but it checks the latest tracks, so
    // pausing and resuming does not record a track twice. A finished load needs a playing deck and
    // skips that check, so loading the same track again counts as a new entry.
    if (key == Turntable::kIsPlaying) recordIfHeard(deck, false, true);
    else if (key == Song::kLoadingSuccess) recordIfHeard(deck, true, false);
}

// Sets as playlists ---------------------------------------------------------------------------

namespace {

std::string localizedHistoryText(std::string_view key) { return platform::LocalizedStrings::main().localizedString(key); }

/// Keeps `text` to its first `count` characters, cutting only between UTF-8 sequences.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so they are not counted. For "aéb" and
        // a count of 2, the cut comes at "b", byte 3, and keeps both bytes of "é".
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count) return text.substr(0, i);
    }
    return text;
}

}  // namespace

Ref<platform::OperationQueue> QBHistoryController::exportQueue()
{
    static const Ref<platform::OperationQueue> queue = platform::OperationQueue::named("com.corvandine.QBHistoryExport", 1);
    return queue;
}

bool QBHistoryController::canSaveSessionsAsSpotifyPlaylist()
{
    const auto service = QBPlaylistExportService::installed().lock();
    return service && service->isSessionValid();
}

std::optional<platform::URL> QBHistoryController::savedSpotifyPlaylistURLForSession(QBHistorySession& session)
{
    const platform::Value url = session.attributeForKey(kSpotifyURLKey);
    if (!url.isString() || url.asString().empty()) return std::nullopt;
    return platform::URL::fromString(url.asString());
}

std::int64_t QBHistoryController::savedSpotifyPlaylistLastTrackIndexForSession(QBHistorySession& session)
{
    const platform::Value index = session.attributeForKey(kSpotifyLastTrackIndexKey);
    // -1 lies before the first track index, so it cannot be taken for a stored one.
    return index.isNumber() ? index.toInt64() : -1;
}

void QBHistoryController::clearSavedSpotifyInfoForSession(QBHistorySession& session)
{
    // Both values go together, because the track index means something only for the playlist that
    // the link names.
    session.setAttributeForKey(platform::Value(), kSpotifyURLKey);
    session.setAttributeForKey(platform::Value(), kSpotifyLastTrackIndexKey);
}

std::string QBHistoryController::playlistNameForSessionName(const std::string& name)
{
    constexpr std::string_view space = " \t\n\r\v\f";
    const std::size_t first = name.find_first_not_of(space);
    if (first == std::string::npos) return localizedHistoryText("Unnamed Playlist");
    // Trimming comes before the length limit, so outer blanks do not use it up. In "  Friday set "
    // the first kept character is at 2 and the last at 11, which gives a length of 10.
    const std::string trimmed = name.substr(first, name.find_last_not_of(space) - first + 1);
    return firstCharacters(trimmed, kMaxPlaylistNameLength);
}

void QBHistoryController::saveSessionAsSpotifyPlaylist(QBHistorySession& session, ExportCallback callback)
{
    QB_ASSERT_MAIN_THREAD();
    // The callbacks below carry the session as a plain address; this reference, copied along with
    // it, keeps that address valid until the outcome has been handled on the main thread.
    const Ref<platform::Object> keep(dynamic_cast<platform::Object*>(&session));
    const auto service = QBPlaylistExportService::installed().lock();
    if (!service) {
        if (callback) callback(std::nullopt, platform::Error(localizedHistoryText("spotifyNotAvailable")));
        return;
    }
    QBPlaylistExportService::Request request;
    request.tracks = session.sessionTracks();
    request.playlistName = playlistNameForSessionName(session.name());
    request.existingPlaylistURL = savedSpotifyPlaylistURLForSession(session);
    request.lastTrackIndex = savedSpotifyPlaylistLastTrackIndexForSession(session);
    // The playlist holds the tracks up to the last one recorded when the export began.
    const auto lastExported = static_cast<std::int64_t>(request.tracks.size()) - 1;
    // The completion has to know its operation, which exists only after the completion has been
    // handed over. This shared slot is filled before the operation is queued, and it is weak so
    // that the operation does not keep itself alive through its own callback.
    auto operation = std::make_shared<platform::Weak<platform::Operation>>();
    auto finished = [keep, &session, callback, operation, lastExported](const QBPlaylistExportService::Outcome& outcome) {
        // The operation is alive while it reports; the main thread asks it whether it was cancelled since.
        platform::DispatchQueue::main().async([keep, &session, callback, running = operation->lock(), lastExported, outcome] {
            // A cancelled export stores nothing and does not call back.
            if (running && running->isCancelled()) return;
            if (!callback) return;
            // The link and index are stored only on success, so after a failure the next export
            // starts from the old index. With 12 tracks in the request the stored index is 11;
            // tracks recorded during the export come after it and are left for the next one.
            if (!outcome.error && outcome.playlist && !outcome.playlist->uri.empty()) {
                session.setAttributeForKey(platform::Value(outcome.playlist->uri), kSpotifyURLKey);
                session.setAttributeForKey(platform::Value(lastExported), kSpotifyLastTrackIndexKey);
            }
            callback(outcome.playlist, outcome.error);
        });
    };
    const Ref<platform::Operation> exporting = service->exportOperation(std::move(request), std::move(finished));
    if (!exporting) return;
    *operation = platform::Weak<platform::Operation>(exporting.get());
    exportQueue()->addOperation(exporting);
}

void QBHistoryController::saveSessionAsSpotifyPlaylist(QBHistorySession& session)
{
    saveSessionAsSpotifyPlaylist(session, [](const auto&, const std::optional<platform::Error>& error) {
        if (error) alertViewWithError(*error)->show();
    });
}

void QBHistoryController::shareSession(QBHistorySession& session)
{
    saveSessionAsSpotifyPlaylist(session, [](const std::optional<QBPlaylistExportService::Playlist>& playlist,
                                             const std::optional<platform::Error>& error) {
        if (error) {
            alertViewWithError(*error)->show();
            return;
        }
        if (!playlist || playlist->uri.empty()) return;
        shareSpotifyURL(platform::URL::fromString(playlist->uri), playlist->name);
    });
}

void QBHistoryController::shareSpotifyURL(const platform::URL& url, const std::optional<std::string>& name)
{
    const auto service = QBPlaylistExportService::installed().lock();
    // The stored link is not shared as it is: the service turns it into a public one, and without
    // a service or a public link no sheet appears.
    const std::optional<platform::URL> publicURL = service ? service->publicURLForSpotifyURL(url) : std::nullopt;
    if (!publicURL) return;
    const std::string title = name ? *name : localizedHistoryText("Unknown");
    platform::ShareRequest request;
    request.subject = localizedHistoryText("spotifySharePlaylistSubject");
    request.link = *publicURL;
    // The texts of the table are the formats; the name and the link are only ever arguments.
    request.texts[platform::ShareChannel::twitter] = platform::format(localizedHistoryText("spotifySharePlaylistMsgTwitter"), title, kShareDevice);
    request.texts[platform::ShareChannel::facebook] = platform::format(localizedHistoryText("spotifySharePlaylistMsgFacebook"), title, kShareDevice);
    request.texts[platform::ShareChannel::message] = platform::format(localizedHistoryText("spotifySharePlaylistMsgMessage"), title, kShareDevice);
    // Mail programs take the body as plain text: nothing in it is escaped.
    request.texts[platform::ShareChannel::mail] = platform::format(localizedHistoryText("spotifySharePlaylistMsgMail"), title, kShareDevice);
    request.analyticsParameters = {{"Kind", platform::Value("Playlist")}, {"Playlist Title", platform::Value(title)}};
    platform::ShareSheet::present(QBTShareSheetFactory::sharingRequestWithItems(std::move(request)));
}
