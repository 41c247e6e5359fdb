/*
 * Keeps an ordered, observable list of tracks that is loaded on first use. The entries own the
 * order, a parallel vector gives quick access to the tracks, and a map counts how many entries use
 * a media object, so membership needs no search. Edits load the list first, then open a change
 * notice on the tracks key, then alter these three together. An entry observes its track's media
 * object, which keeps the counts right when it arrives or changes later.
 */
#include "Classes/decks/QBAbstractTrackList.h"

#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace {

using platform::Ref;

const platform::KeyPath kMediaObjectPath{"mediaObject"};

}  // namespace

// Makes the list readable under its tracks key; reading it that way can trigger loading, since the
// getter calls tracks().
const platform::ClassInfo& QBAbstractTrackList::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBAbstractTrackList>("QBAbstractTrackList", platform::Object::staticClassInfo())
            .property(kTracks, platform::ValueKind::array,
                      [](platform::Object& o) { return platform::Value(static_cast<QBAbstractTrackList&>(o).tracks()); });
    return info;
}

QBAbstractTrackList::QBAbstractTrackList() = default;
QBAbstractTrackList::~QBAbstractTrackList() = default;

// The loading flag stops recursion: a loader that calls back into this list finds it as filled so
// far instead of starting again.
void QBAbstractTrackList::ensureLoaded()
{
    if (m_loaded || m_loading) return;
    m_loading = true;
    loadTracksIfNeeded();
    m_loading = false;
    m_loaded = true;
}

// Refers to the live vector, which edits change; tracks() gives an independent array.
const std::vector<Ref<QBTrack>>& QBAbstractTrackList::trackObjects()
{
    ensureLoaded();
    return m_trackObjects;
}

platform::ValueArray QBAbstractTrackList::tracks()
{
    const auto& objects = trackObjects();
    platform::ValueArray values;
    values.reserve(objects.size());
    for (const Ref<QBTrack>& track : objects) values.emplace_back(track);
    return values;
}

bool QBAbstractTrackList::containsTrack(const QBTrack& track)
{
    const Ref<platform::Object> mediaObject = track.mediaObject();
    return containsMediaObject(mediaObject.get());
}

bool QBAbstractTrackList::containsMediaObject(const platform::Object* mediaObject)
{
    ensureLoaded();
    if (!mediaObject) return false;
    // The cast is needed only to build a key for the lookup; the object is not changed. A key in
    // the map means at least one entry counts it, since uncount erases keys at zero.
    return m_mediaObjects.count(Ref<platform::Object>(const_cast<platform::Object*>(mediaObject))) != 0;
}

// Media objects ------------------------------------------------------------------------------

void QBAbstractTrackList::countMediaObject(Entry& entry, Ref<platform::Object> mediaObject)
{
    if (!mediaObject) return;   // a change to none adds nothing
    // The observer may report an equal object again; counting it twice would leave a remainder
    // after the entry is removed.
    if (entry.countedMediaObject && entry.countedMediaObject->isEqual(*mediaObject)) return;
    // Releases the old object before counting the new one: if two entries use A and one changes to
    // B, A goes from 2 to 1 and B from 0 to 1.
    uncount(entry);
    entry.countedMediaObject = mediaObject;
    ++m_mediaObjects[std::move(mediaObject)];
}

void QBAbstractTrackList::uncount(Entry& entry)
{
    if (!entry.countedMediaObject) return;
    const auto found = m_mediaObjects.find(entry.countedMediaObject);
    // Erasing at zero is what lets containsMediaObject test for the key alone.
    if (found != m_mediaObjects.end() && --found->second == 0) m_mediaObjects.erase(found);
    entry.countedMediaObject = nullptr;
}

void QBAbstractTrackList::rebuildTrackObjects()
{
    m_trackObjects.clear();
    m_trackObjects.reserve(m_entries.size());
    for (const auto& entry : m_entries) m_trackObjects.push_back(entry->track);
}

// The entry lives on the heap, so the pointer the observer captures stays valid when the vector
// moves its elements. The observation starts last, and its initial report counts a media object
// that is already there. An index past the end appends.
void QBAbstractTrackList::insertEntry(Ref<QBTrack> track, std::size_t index)
{
    auto entry = std::make_unique<Entry>();
    Entry* const raw = entry.get();
    entry->track = track;
    index = std::min(index, m_entries.size());
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    m_trackObjects.insert(m_trackObjects.begin() + static_cast<std::ptrdiff_t>(index), track);
    // A restored track may find its media object only later: it counts from then on.
    raw->mediaObjectObservation =
        track->observe(kMediaObjectPath, platform::Observe::newValue | platform::Observe::initial,
                       [this, raw](const platform::Change& change) { countMediaObject(*raw, change.newValue.objectRef()); });
}

// Sends no change notice and does not load, so it can be used while the list is being loaded.
// False only for a null track.
bool QBAbstractTrackList::insertObjectPrivateInTracksAtIndex(Ref<QBTrack> track, std::size_t index)
{
    if (!track) return false;
    insertEntry(std::move(track), index);
    return true;
}

// Edits ---------------------------------------------------------------------------------------

void QBAbstractTrackList::insertObjectInTracksAtIndex(const QBTrack& track, std::size_t index)
{
    // Loading comes first so that the index refers to the full list and not to an empty one.
    ensureLoaded();
    Ref<QBTrack> copy = track.copy();
    if (!copy) {
        platform::log("Warning: track %@ cannot be copied into the list", track.name());
        return;
    }
    // Clamped before the notice is made, so observers are told the real position: 10 in a list of
    // 3 becomes 3.
    index = std::min(index, m_entries.size());
    const platform::ChangeNotice notice(*this, kTracks, platform::ChangeKind::insertion, {index});
    insertEntry(std::move(copy), index);
}

// Inserts the given objects themselves, unlike insertObjectInTracksAtIndex, which inserts a copy.
// Surplus tracks or indexes are ignored, as are null tracks. Example: indexes 5 and 6 on a list of
// 2 become 2 and 3, because the size grows with each accepted track.
void QBAbstractTrackList::insertTracksAtIndexes(const std::vector<Ref<QBTrack>>& tracks, const std::vector<std::size_t>& indexes)
{
    ensureLoaded();
    std::vector<std::size_t> positions;
    std::vector<Ref<QBTrack>> inserted;
    const std::size_t count = std::min(tracks.size(), indexes.size());
    std::size_t size = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!tracks[i]) continue;
        // Each position counts in the list as it stands once the earlier ones are in.
        const std::size_t position = std::min(indexes[i], size);
        // Drops the track when its position does not lie above the last accepted one: with 4 and
        // then 1, only the first is inserted. Ascending order lets the insertions below land
        // exactly where the notice says.
        if (!positions.empty() && position <= positions.back()) continue;   // keep them ascending
        positions.push_back(position);
        inserted.push_back(tracks[i]);
        ++size;
    }
    if (positions.empty()) return;
    const platform::ChangeNotice notice(*this, kTracks, platform::ChangeKind::insertion, positions);
    for (std::size_t i = 0; i < positions.size(); ++i) insertEntry(inserted[i], positions[i]);
}

// Sorted, without duplicates and within range, as the removal loop needs: 7, 1, 1 on a list of 3
// leaves just 1.
std::vector<std::size_t> QBAbstractTrackList::validIndexes(std::vector<std::size_t> indexes) const
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::erase_if(indexes, [&](std::size_t index) { return index >= m_entries.size(); });
    return indexes;
}

void QBAbstractTrackList::removeObjectFromTracksAtIndex(std::size_t index)
{
    ensureLoaded();
    if (index >= m_entries.size()) return;
    const platform::ChangeNotice notice(*this, kTracks, platform::ChangeKind::removal, {index});
    const std::unique_ptr<Entry> entry = std::move(m_entries[index]);
    // Ends the observation before the entry is taken apart, so no late report can count a media
    // object for an entry that is leaving.
    entry->mediaObjectObservation = {};
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    m_trackObjects.erase(m_trackObjects.begin() + static_cast<std::ptrdiff_t>(index));
    uncount(*entry);
}

void QBAbstractTrackList::removeTracksAtIndexes(std::vector<std::size_t> indexes)
{
    ensureLoaded();
    indexes = validIndexes(std::move(indexes));
    if (indexes.empty()) return;
    const platform::ChangeNotice notice(*this, kTracks, platform::ChangeKind::removal, indexes);
    // Runs from the highest index down, so the lower ones still point at the right entries: for 1
    // and 3, erasing 1 first would shift the entry at 3 to 2.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        const std::unique_ptr<Entry> entry = std::move(m_entries[*it]);
        entry->mediaObjectObservation = {};
        uncount(*entry);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    rebuildTrackObjects();
}

// The target is the position in the finished list: moving 0 to 2 in A, B, C, D gives B, C, A, D.
// The entry itself moves, so its observation and media count carry on unchanged.
void QBAbstractTrackList::moveTrackAtIndexToIndex(std::size_t from, std::size_t to)
{
    ensureLoaded();
    const std::size_t count = m_entries.size();
    if (from >= count || to >= count || from == to) return;
    std::vector<std::size_t> replaced;
    // Reports positions from the lower index to the end of the list as replaced, including those
    // beyond the higher index.
    for (std::size_t i = std::min(from, to); i < count; ++i) replaced.push_back(i);
    const platform::ChangeNotice notice(*this, kTracks, platform::ChangeKind::replacement, replaced);
    std::unique_ptr<Entry> entry = std::move(m_entries[from]);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(from));
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
    rebuildTrackObjects();
}

void QBAbstractTrackList::clear()
{
    ensureLoaded();
    const platform::ChangeNotice notice(*this, kTracks);
    // The observations end before the entries and counts go, and the map is emptied as a whole
    // instead of entry by entry.
    for (const auto& entry : m_entries) entry->mediaObjectObservation = {};
    m_entries.clear();
    m_trackObjects.clear();
    m_mediaObjects.clear();
}

// Conveniences --------------------------------------------------------------------------------

void QBAbstractTrackList::addTrack(const QBTrack& track) { insertObjectInTracksAtIndex(track, countOfTracks()); }

// Asks for consecutive places after the end. A null track leaves no gap: for A, null, B on a list
// of 3, B asks for 5 and is clamped to 4.
void QBAbstractTrackList::addTrackList(const std::vector<Ref<QBTrack>>& tracks)
{
    std::vector<std::size_t> indexes;
    const std::size_t start = countOfTracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) indexes.push_back(start + i);
    insertTracksAtIndexes(tracks, indexes);
}

void QBAbstractTrackList::removeTrack(const QBTrack& track)
{
    // Without this reference, removing the listed object could destroy it while the loop still
    // compares against it.
    const Ref<QBTrack> keep(const_cast<QBTrack*>(&track));   // it may be one of the listed ones
    // Counts down so that a removal does not shift entries still to be checked. Each match is
    // removed with its own notice.
    for (std::size_t i = countOfTracks(); i-- > 0;)
        if (m_trackObjects[i]->isEqual(track)) removeObjectFromTracksAtIndex(i);
}

void QBAbstractTrackList::removeMediaObject(const platform::Object& mediaObject)
{
    for (std::size_t i = countOfTracks(); i-- > 0;)
        if (m_trackObjects[i]->isMediaObjectEqualTo(&mediaObject)) removeObjectFromTracksAtIndex(i);
}

void QBAbstractTrackList::removeTrackList(const std::vector<Ref<QBTrack>>& tracks)
{
    // Calling trackObjects also loads the list, which the direct use of m_trackObjects below
    // relies on. A matching list is cleared with one notice for the whole.
    if (tracks == trackObjects()) {
        clear();
        return;
    }
    std::vector<std::size_t> indexes;
    // Indexes are collected first and removed together, so observers get a single notice. If
    // nothing matches, removeTracksAtIndexes returns without one.
    for (std::size_t i = 0; i < m_trackObjects.size(); ++i) {
        const bool listed = std::any_of(tracks.begin(), tracks.end(),
                                        [&](const Ref<QBTrack>& t) { return t && t->isEqual(*m_trackObjects[i]); });
        if (listed) indexes.push_back(i);
    }
    removeTracksAtIndexes(std::move(indexes));
}
