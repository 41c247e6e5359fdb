/*
 * Holds the play queue and keeps its play position and optional shuffle map in step with every
 * edit. An edit changes the base list first, then afterInsertion(), afterRemoval() or afterMove()
 * renumbers position and map, and changed() marks the file for writing. popNextTrack() hands out
 * tracks, either removing them or moving the position on, depending on a user default. Two
 * notifications also drive it: the application's deactivation saves the file, and a track reaching
 * the history may leave the queue.
 */
#include "Classes/decks/queue/QBQueueController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBListFile.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Turntable.h"
#include "Classes/tracks/QBTrackArchiver.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <algorithm>

namespace {

using platform::Ref;

// A bare pointer that does not own the queue: the constructor sets it and the destructor clears
// it.
QBQueueController*& sharedQueue()
{
    static QBQueueController* shared = nullptr;
    return shared;
}

/// How many of `positions` lie at or below `value` (or strictly below, when `strictly`).
std::uint64_t countAtOrBelow(const std::vector<std::size_t>& positions, std::uint64_t value, bool strictly)
{
    return static_cast<std::uint64_t>(std::count_if(positions.begin(), positions.end(), [&](std::size_t p) {
        return strictly ? p < value : p <= value;
    }));
}

/// Which inserted positions push a position of the list before the insertion one on.
enum class Pushed : std::uint8_t { byThoseBefore, byThoseAtOrBefore };

/// Where `position` of the list before an insertion lies after it: each inserted position
/// (ascending, in the new list) before it, or also at it, moves it one on, the earlier ones
/// first, so several insertions place every old track exactly once.
std::uint64_t positionAfterInsertion(const std::vector<std::size_t>& inserted, std::uint64_t position, Pushed pushed)
{
    // With positions 1 and 2 inserted, old position 1 becomes 3 when those at it count, since 1
    // pushes it to 2 and 2 to 3. When just those before it count it stays 1. The positions must be
    // ascending for this to work.
    for (const std::size_t at : inserted)
        if (at < position || (pushed == Pushed::byThoseAtOrBefore && at == position)) ++position;
    return position;
}

/// Where `position` lies after the track at `from` moved to `to`.
std::uint64_t positionAfterMove(std::uint64_t position, std::uint64_t from, std::uint64_t to)
{
    // Moving 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2, while 0 and 4 stay.
    if (position == from) return to;
    if (from < position && position <= to) return position - 1;
    if (to <= position && position < from) return position + 1;
    return position;
}

constexpr std::size_t kKeptUnreadableFiles = 3;

std::uint64_t randomBelow(std::uint64_t n)
{
    // The limit is clamped before the cast, which would otherwise wrap 2^32 to 0. afterInsertion()
    // passes 0 when no entry is left unplayed and relies on getting 0 back.
    return QBAppUtilities::randomUnsignedInt(static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX)));
}

}  // namespace

const platform::ClassInfo& QBQueueController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBQueueController>("QBQueueController", QBAbstractTrackList::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBQueueController);

// Null while no queue is registered.
Ref<QBQueueController> QBQueueController::sharedInstance() { return Ref<QBQueueController>(sharedQueue()); }

QBQueueController::QBQueueController()
    : QBQueueController(MixingModel::shared(), platform::Defaults::standard(),
                        platform::paths::join(platform::ApplicationContainer::dataFolder(), kFileName))
{
}

QBQueueController::QBQueueController(platform::WeakInterface<MixingModel> model, platform::Defaults& defaults, std::string path)
    : m_model(model), m_defaults(platform::retained(&defaults)), m_path(std::move(path)),
      m_file("the play queue", platform::CoalescedFileWriter::ContentsThread::main, [this] { return contents(); })
{
    QB_ASSERT_MAIN_THREAD();
    // The queue built last becomes the shared one.
    sharedQueue() = this;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callback holds a bare this, and its token is kept as a member. A notification without an
    // object, or with one that is not a track, is ignored by the cast.
    m_historyToken = center.addObserver(kHistoryAddedTrackNotification, nullptr, [this](const platform::Notification& n) {
        if (const auto* track = dynamic_cast<const QBTrack*>(n.object.get())) handleTrackAddedToHistory(*track);
    });
    m_deactivateToken = center.addObserver(platform::kApplicationWillDeactivateNotification, nullptr,
                                           [this](const platform::Notification&) { save(); });
}

QBQueueController::~QBQueueController()
{
    // An older queue that goes away must not unregister a newer one that has taken its place.
    if (sharedQueue() == this) sharedQueue() = nullptr;
}

bool QBQueueController::shuffle() const
{
    // The setting counts only while the model exists and automix runs, so the answer can change
    // between two calls without any edit. The code therefore tests m_shuffleMap separately, and
    // prepareShuffleMap() brings the two together.
    const auto model = m_model.lock();
    return m_defaults->boolForKey("DJAutomixShuffleSongs") && model && model->automix();
}

bool QBQueueController::removeTrackWhenPlayed() const { return m_defaults->boolForKey("QBQueueRemoveTrackWhenPlayed"); }

void QBQueueController::setNextTrackIndex(std::uint64_t index)
{
    // Of three tracks 0 to 2 are kept as given, while 3 becomes kNone.
    m_nextTrackIndex = index < countOfTracks() ? index : kNone;
}

std::uint64_t QBQueueController::availableTracksCount()
{
    const std::uint64_t count = countOfTracks();
    // When played tracks are removed, whatever is in the list is still to come. Otherwise the
    // position decides: five tracks with the position at 3 leave 2, shuffled or not, because the
    // position then counts entries of the map.
    if (removeTrackWhenPlayed()) return count;
    if (m_nextTrackIndex == kNone || m_nextTrackIndex >= count) return 0;
    return count - m_nextTrackIndex;
}

// The file ------------------------------------------------------------------------------------

void QBQueueController::loadTracksIfNeeded()
{
    if (!platform::FileManager::exists(m_path)) return;
    const auto read = platform::PropertyList::readFile(m_path, kMaximumFileBytes);
    if (!read || !read->isArray()) {
        // What may still be recovered from it is kept; the queue starts empty beside it.
        const auto aside = platform::FileManager::keepAside(m_path, kKeptUnreadableFiles);
        platform::log("Warning: %@ is not a list of tracks (%@); %@", m_path,
                      read ? std::string("not a list") : read.error().description(),
                      aside ? "it is kept as " + *aside : "it could not be kept aside: " + aside.error().description());
        return;
    }
    // An entry is either a bare string, taken as the persistent ID, or a full archive. Other kinds
    // are skipped, and so is an archive that yields no track.
    for (const platform::Value& element : read->asArray()) {
        platform::ValueDictionary archive;
        if (element.isString()) archive[QBTrack::kPersistentIDKey] = element;
        else if (element.isDictionary()) archive = element.asDictionary();
        else continue;
        // The private insertion is used because insertObjectInTracksAtIndex() would treat a stored
        // track as an edit, shifting the play position and marking the file as changed.
        if (Ref<QBTrack> track = QBTrackArchiver::track(platform::Value(archive)))
            insertObjectPrivateInTracksAtIndex(track, countOfTracks());
    }
}

platform::Result<std::vector<platform::FileContents>> QBQueueController::contents()
{
    // Just the tracks are stored, in list order; the play position and shuffle map are not.
    platform::ValueArray archives;
    for (const Ref<QBTrack>& track : trackObjects()) archives.emplace_back(QBTrackArchiver::archive(*track));
    return QBListFile::contents(platform::Value(std::move(archives)), m_path);
}

void QBQueueController::changed()
{
    // Called at the end of each edit, after positions are renumbered. Moving the play position
    // alone does not come here, since the file does not hold it.
    m_isDirty = true;
    m_file.noteChange();
}

bool QBQueueController::save()
{
    if (!m_file.flush()) return false;
    // Reached after a successful flush, so a failed one leaves the queue dirty.
    m_isDirty = false;
    return true;
}

// Edits ---------------------------------------------------------------------------------------

void QBQueueController::insertObjectInTracksAtIndex(const QBTrack& track, std::size_t index)
{
    const std::size_t before = countOfTracks();
    // Clamped here so that the base list and afterInsertion() work with the same index; one past
    // the end appends.
    index = std::min(index, before);
    QBAbstractTrackList::insertObjectInTracksAtIndex(track, index);
    if (countOfTracks() == before) return;
    afterInsertion({index});
    changed();
}

void QBQueueController::insertTracksAtIndexes(const std::vector<Ref<QBTrack>>& tracks, const std::vector<std::size_t>& indexes)
{
    // A copy, not a reference, as the old order is needed after the insertion for the comparison
    // below.
    const std::vector<Ref<QBTrack>> before = trackObjects();
    QBAbstractTrackList::insertTracksAtIndexes(tracks, indexes);
    if (countOfTracks() == before.size()) return;
    // The positions that were taken: where the new list holds a track the old one did not.
    std::vector<std::size_t> positions;
    const auto& now = trackObjects();
    // Both lists are walked together, relying on the old tracks keeping their order. From A, B to
    // A, X, B the walk matches A, records 1 for X, then matches B. The positions come out
    // ascending, as positionAfterInsertion() needs.
    for (std::size_t i = 0, j = 0; i < now.size(); ++i) {
        if (j < before.size() && now[i] == before[j]) ++j;
        else positions.push_back(i);
    }
    afterInsertion(positions);
    changed();
}

void QBQueueController::removeObjectFromTracksAtIndex(std::size_t index)
{
    if (index >= countOfTracks()) return;
    QBAbstractTrackList::removeObjectFromTracksAtIndex(index);
    afterRemoval({index});
    // Remembered for stashLastTrack(). Removing several tracks at once does not set it.
    m_lastTrackRemovedIndex = index;
    changed();
}

void QBQueueController::removeTracksAtIndexes(std::vector<std::size_t> indexes)
{
    // The result is not used; the call comes first so that the list is in place when
    // validIndexes() checks against it.
    trackObjects();
    indexes = validIndexes(std::move(indexes));
    if (indexes.empty()) return;
    QBAbstractTrackList::removeTracksAtIndexes(indexes);
    afterRemoval(indexes);
    changed();
}

void QBQueueController::moveTrackAtIndexToIndex(std::size_t from, std::size_t to)
{
    const std::size_t count = countOfTracks();
    if (from >= count || to >= count || from == to) return;
    QBAbstractTrackList::moveTrackAtIndexToIndex(from, to);
    afterMove(from, to);
    changed();
}

void QBQueueController::clear()
{
    QBAbstractTrackList::clear();
    m_nextTrackIndex = kNone;
    // The map is emptied, not dropped, so the shuffled order stays in force and tracks added later
    // are placed in it.
    if (m_shuffleMap) m_shuffleMap->clear();
    changed();
}

// With a shuffle map the play position counts entries of the map, the shuffled order, not
// positions of the list: edits renumber the map's entries and leave the count of entries
// already played as it is.

void QBQueueController::afterInsertion(const std::vector<std::size_t>& positions)
{
    // The list has already grown here, so count - n is its old length.
    const std::uint64_t count = countOfTracks();
    const std::uint64_t n = positions.size();
    if (m_nextTrackIndex == kNone) {
        // Having no next track is taken as everything played. If two tracks are appended to four,
        // positions 4 and 5 both reach 6 - 2, and playing resumes at 4. Tracks inserted further up
        // do not revive an unshuffled queue.
        const bool atTheEnd = std::all_of(positions.begin(), positions.end(), [&](std::size_t p) { return p >= count - n; });
        if (shuffle() || atTheEnd) m_nextTrackIndex = count - n;
    } else if (!m_shuffleMap) {
        // A track inserted exactly at the play position does not push it on, so that track plays
        // next.
        m_nextTrackIndex = positionAfterInsertion(positions, m_nextTrackIndex, Pushed::byThoseBefore);
    }
    if (!m_shuffleMap) return;
    // Old entries are renumbered before the new positions go in, which would otherwise be shifted
    // too. Here a track at the insertion point has moved, so equal positions count.
    for (std::uint64_t& entry : *m_shuffleMap) entry = positionAfterInsertion(positions, entry, Pushed::byThoseAtOrBefore);
    // The new tracks land at random places among the tracks not yet played.
    const std::uint64_t base = m_nextTrackIndex == kNone ? 0 : m_nextTrackIndex;
    // With five entries of which two are played, the place falls between 2 and 4, so the played
    // part keeps its order. The size is read anew for each track because the map grows.
    for (const std::size_t position : positions) {
        const std::uint64_t b = std::min<std::uint64_t>(base, m_shuffleMap->size());
        const std::uint64_t at = b + randomBelow(m_shuffleMap->size() - b);
        m_shuffleMap->insert(m_shuffleMap->begin() + static_cast<std::ptrdiff_t>(at), position);
    }
}

// The positions are those of the list before the removal, in which the map's entries are still
// expressed.
void QBQueueController::afterRemoval(const std::vector<std::size_t>& positions)
{
    const auto removed = [&](std::uint64_t position) {
        return std::find(positions.begin(), positions.end(), position) != positions.end();
    };
    if (m_nextTrackIndex != kNone) {
        std::uint64_t before = 0;
        // The position drops by the number of played entries that vanish. With map 2, 0, 3, 1,
        // position 2 and tracks 0 and 1 removed, one of the played entries 2 and 0 goes, leaving
        // position 1 and, after renumbering, map 0, 1.
        if (m_shuffleMap) {
            const std::uint64_t playedCount = std::min<std::uint64_t>(m_nextTrackIndex, m_shuffleMap->size());
            const auto played = m_shuffleMap->begin() + static_cast<std::ptrdiff_t>(playedCount);
            before = static_cast<std::uint64_t>(std::count_if(m_shuffleMap->begin(), played, removed));
        } else {
            // Removing 1 and 3 with the position at 3 gives 2: the track at the position itself
            // does not count, and its successor becomes next.
            before = countAtOrBelow(positions, m_nextTrackIndex, true);
        }
        // The setter yields kNone when nothing is left behind the position.
        setNextTrackIndex(m_nextTrackIndex - before);
    }
    if (!m_shuffleMap) return;
    std::vector<std::uint64_t> kept;
    for (const std::uint64_t entry : *m_shuffleMap) {
        if (removed(entry)) continue;
        kept.push_back(entry - countAtOrBelow(positions, entry, false));
    }
    *m_shuffleMap = std::move(kept);
}

void QBQueueController::afterMove(std::size_t from, std::size_t to)
{
    // The position counts entries of the map, whose order a move in the list does not alter, so
    // renumbering the entries is enough.
    if (m_shuffleMap) {
        for (std::uint64_t& entry : *m_shuffleMap) entry = positionAfterMove(entry, from, to);
        return;
    }
    if (m_nextTrackIndex != kNone) {
        // Taking out and putting back are two steps, and the second test needs the index already
        // lowered. With the position at 3, a move from 1 to 3 gives 2, and one from 4 to 0 gives
        // 4.
        if (from < m_nextTrackIndex) --m_nextTrackIndex;
        if (to < m_nextTrackIndex) ++m_nextTrackIndex;
    }
}

// Playing -------------------------------------------------------------------------------------

void QBQueueController::resetAutomix()
{
    // The next pass starts at the top, and with the map gone prepareShuffleMap() draws a new order
    // when shuffle is on.
    m_nextTrackIndex = 0;
    m_shuffleMap.reset();
}

void QBQueueController::prepareShuffleMap()
{
    const std::uint64_t count = countOfTracks();
    if (shuffle() && !m_shuffleMap) {
        std::vector<std::uint64_t> map(count);
        for (std::uint64_t i = 0; i < count; ++i) map[i] = i;
        // Entries before p are already played and stay in place; those from p on are shuffled.
        // With five tracks and p at 2, k runs from 4 to 3 and swaps with a place from 2 up to k.
        // Without a next track p equals count and nothing is swapped.
        const std::uint64_t p = m_nextTrackIndex == kNone ? count : m_nextTrackIndex;
        for (std::uint64_t k = count; k-- > p + 1;) std::swap(map[k], map[p + randomBelow(k - p + 1)]);
        m_shuffleMap = std::move(map);
    } else if (!shuffle() && m_shuffleMap) {
        // Leaving shuffle, playing goes on behind the track played last. With map 3, 0, 2, 1 and
        // position 2 that track is at 0, so the position becomes 1. It can also become count when
        // the last track of the list was played last.
        if (m_nextTrackIndex != kNone && m_nextTrackIndex > 0 && m_nextTrackIndex - 1 < m_shuffleMap->size())
            m_nextTrackIndex = (*m_shuffleMap)[m_nextTrackIndex - 1] + 1;
        m_shuffleMap.reset();
    }
}

Ref<QBTrack> QBQueueController::popNextTrack()
{
    const std::uint64_t count = countOfTracks();
    if (availableTracksCount() == 0) return nullptr;
    if (removeTrackWhenPlayed()) {
        // This mode needs no map: each call draws a fresh random track, or takes the first.
        const std::size_t position = shuffle() ? static_cast<std::size_t>(randomBelow(count)) : 0;
        // The reference is taken before the removal so that the track outlives its place in the
        // list. The removal also records the index for stashLastTrack().
        const Ref<QBTrack> track = trackObjects()[position];
        removeObjectFromTracksAtIndex(position);
        return track;
    }
    prepareShuffleMap();
    // Checked again because prepareShuffleMap() may have moved the position to the end since the
    // count of available tracks was taken.
    if (m_nextTrackIndex == kNone || m_nextTrackIndex >= count) {
        platform::log("Error: next track index %li beyond bounds %li", static_cast<std::int64_t>(m_nextTrackIndex),
                      static_cast<std::int64_t>(count) - 1);
        return nullptr;
    }
    std::uint64_t position = m_nextTrackIndex;
    // Translates a place in the shuffled order into one in the list; without a matching entry the
    // position itself is used.
    if (shuffle() && m_shuffleMap && m_nextTrackIndex < m_shuffleMap->size()) position = (*m_shuffleMap)[m_nextTrackIndex];
    if (position >= count) return nullptr;
    const Ref<QBTrack> track = trackObjects()[static_cast<std::size_t>(position)];
    // Behind the last track the position becomes kNone, from which afterInsertion() can resume
    // when tracks are appended.
    m_nextTrackIndex = m_nextTrackIndex + 1 < count ? m_nextTrackIndex + 1 : kNone;
    return track;
}

void QBQueueController::stashLastTrack(const QBTrack& track)
{
    const std::uint64_t count = countOfTracks();
    // An index equal to count is valid: after removing 4 from five tracks, 4 puts the track back
    // at the end. With no removal recorded, or one beyond the present list, it goes to the front.
    const std::uint64_t at = m_lastTrackRemovedIndex == kNone || m_lastTrackRemovedIndex > count ? 0 : m_lastTrackRemovedIndex;
    insertObjectInTracksAtIndex(track, static_cast<std::size_t>(at));
}

void QBQueueController::handleTrackAddedToHistory(const QBTrack& track)
{
    if (!removeTrackWhenPlayed()) return;
    const auto& tracks = trackObjects();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i]->isEqual(track)) {
            removeObjectFromTracksAtIndex(i);
            // Returning at once matters because the removal changes the list being walked; further
            // equal tracks stay queued.
            return;
        }
    }
}
