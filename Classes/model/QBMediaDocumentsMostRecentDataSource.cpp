/*
 * Keeps a short list of recently used document tracks in step with a property list file and with
 * the documents' availability. The list operations come from the base class; the overrides here
 * add the watch on each track and mark the list as changed. A change schedules one delayed save,
 * and the application's resign and terminate notices save as well. A track that reports itself
 * unavailable is removed later on the main queue, through the same removal path as any other. The
 * watches sit in _availability, keyed by track object, and must be ended when a track leaves.
 */
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"

#include "Classes/core/QBListFile.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJTMediaDocumentTrack.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <algorithm>
#include <mutex>

using platform::Ref;

const platform::ClassInfo& QBMediaDocumentsMostRecentDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMediaDocumentsMostRecentDataSource>(
        "QBMediaDocumentsMostRecentDataSource", QBAbstractTrackList::staticClassInfo());
    return info;
}

Ref<QBMediaDocumentsMostRecentDataSource> QBMediaDocumentsMostRecentDataSource::sharedDataSource()
{
    // The static reference keeps the shared list alive after the first request.
    static Ref<QBMediaDocumentsMostRecentDataSource> shared;
    static std::once_flag once;
    std::call_once(once, [] { shared = platform::make<QBMediaDocumentsMostRecentDataSource>(); });
    return shared;
}

QBMediaDocumentsMostRecentDataSource::QBMediaDocumentsMostRecentDataSource()
    : QBMediaDocumentsMostRecentDataSource(platform::paths::join(platform::ApplicationContainer::dataFolder(), kFileName))
{
}

QBMediaDocumentsMostRecentDataSource::QBMediaDocumentsMostRecentDataSource(std::string path) : _path(std::move(path))
{
    // The handlers use a bare `this`, so the observations must not outlive the list; their tokens
    // are therefore members.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // A desktop may never say it resigns: the list is also written after each change and at the end.
    _resignToken = center.addObserver(platform::kApplicationWillResignActiveNotification, nullptr,
                                      [this](const platform::Notification&) { save(); });
    _terminateToken = center.addObserver(platform::kApplicationWillTerminateNotification, nullptr,
                                         [this](const platform::Notification&) { save(); });
}

QBMediaDocumentsMostRecentDataSource::~QBMediaDocumentsMostRecentDataSource() = default;

void QBMediaDocumentsMostRecentDataSource::loadTracksIfNeeded()
{
    // A missing or unreadable file, or one that holds no array, leaves the list as it is. Single
    // entries that are no dictionary or give no track are skipped, and the rest still load.
    if (!platform::FileManager::exists(_path)) return;
    const auto read = platform::PropertyList::readFile(_path);
    if (!read || !read->isArray()) return;
    for (const platform::Value& element : read->asArray()) {
        if (!element.isDictionary()) continue;
        Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(element);
        if (!track) continue;
        // Must come before the insertion, which moves the reference away. Inserting at the current
        // count keeps the file's order.
        watchAvailability(track);
        insertObjectPrivateInTracksAtIndex(std::move(track), countOfTracks());
    }
}

void QBMediaDocumentsMostRecentDataSource::insertObjectInTracksAtIndex(const QBTrack& track, std::size_t index)
{
    // A listed track is taken out first, which makes room by itself, so a full list loses no other
    // entry when a track only moves. Only a new track pushes out the last one.
    if (containsTrack(track)) removeTrack(track);
    else if (countOfTracks() >= kMostDocuments) removeObjectFromTracksAtIndex(countOfTracks() - 1);
    // Clamped after the removal, which may have shortened the list: with ten tracks and a new one
    // for index 10, the last goes, nine remain and the index becomes 9.
    index = std::min(index, countOfTracks());
    const std::size_t before = countOfTracks();
    QBAbstractTrackList::insertObjectInTracksAtIndex(track, index);
    // An unchanged count means the base took nothing in; `index` might then point at another track
    // or past the end.
    if (countOfTracks() == before) return;
    // The watch goes on the object the list now holds, read back by index.
    watchAvailability(trackObjects()[index]);
    markDirty();
}

void QBMediaDocumentsMostRecentDataSource::insertObjectInTracksAtIndex(const Ref<platform::Object>& track, std::size_t index)
{
    // Null or an object of another type is ignored.
    if (const auto* programTrack = dynamic_cast<const QBTrack*>(track.get())) insertObjectInTracksAtIndex(*programTrack, index);
}

void QBMediaDocumentsMostRecentDataSource::insertTracksAtIndexes(const std::vector<Ref<QBTrack>>& tracks,
                                                                 const std::vector<std::size_t>& indexes)
{
    QBAbstractTrackList::insertTracksAtIndexes(tracks, indexes);
    // Only tracks that the list really holds after the insertion, compared by object, get a watch.
    for (const Ref<QBTrack>& track : tracks)
        if (track && std::find(trackObjects().begin(), trackObjects().end(), track) != trackObjects().end()) watchAvailability(track);
    markDirty();
}

void QBMediaDocumentsMostRecentDataSource::removeObjectFromTracksAtIndex(std::size_t index)
{
    if (index >= countOfTracks()) return;
    // Before the base removes the entry; afterwards the index would name the following track or
    // none.
    stopWatching(trackObjects()[index].get());
    QBAbstractTrackList::removeObjectFromTracksAtIndex(index);
    markDirty();
}

void QBMediaDocumentsMostRecentDataSource::removeTracksAtIndexes(std::vector<std::size_t> indexes)
{
    // The watches end while the indexes still fit the list. Indexes are filtered first, because
    // they are used here for direct access.
    for (const std::size_t index : validIndexes(indexes)) stopWatching(trackObjects()[index].get());
    QBAbstractTrackList::removeTracksAtIndexes(std::move(indexes));
    markDirty();
}

void QBMediaDocumentsMostRecentDataSource::moveTrackAtIndexToIndex(std::size_t from, std::size_t to)
{
    // Watches are keyed by object and not by position, so a move needs no change to them.
    QBAbstractTrackList::moveTrackAtIndexToIndex(from, to);
    markDirty();
}

void QBMediaDocumentsMostRecentDataSource::clear()
{
    _availability.clear();
    QBAbstractTrackList::clear();
    markDirty();
}

void QBMediaDocumentsMostRecentDataSource::watchAvailability(const Ref<QBTrack>& track)
{
    const platform::Weak<QBMediaDocumentsMostRecentDataSource> weakList(this);
    const platform::Weak<QBTrack> weakTrack(track);
    // Assigning replaces a former watch on the same track, so there is one at most. The handler
    // holds list and track weakly; strong references would let the list's own observation keep it
    // alive.
    _availability[track.get()] = track->observe(
        platform::KeyPath(DJTMediaDocumentTrack::kIsAvailable.name()), platform::Observe::newValue,
        [weakList, weakTrack](const platform::Change& change) {
            if (change.newValue.toBool()) return;
            // Not inside the track's own notice: removing ends the observation that calls here.
            platform::DispatchQueue::main().async([weakList, weakTrack] {
                const Ref<QBMediaDocumentsMostRecentDataSource> list = weakList.lock();
                const Ref<QBTrack> gone = weakTrack.lock();
                // Time has passed since the notice: list or track may be gone, or the document may
                // be available again, in which case the track stays.
                if (!list || !gone || gone->isAvailable()) return;
                const auto& tracks = list->trackObjects();
                // The position is looked up now, since the list may have changed in the meantime;
                // a track already removed is not found.
                const auto found = std::find(tracks.begin(), tracks.end(), gone);
                if (found != tracks.end()) list->removeObjectFromTracksAtIndex(static_cast<std::size_t>(found - tracks.begin()));
            });
        });
}

void QBMediaDocumentsMostRecentDataSource::stopWatching(const QBTrack* track)
{
    _availability.erase(track);
}

void QBMediaDocumentsMostRecentDataSource::markDirty()
{
    _dirty = true;
    // One pending save covers later changes too: changes at 0, 100 and 400 ms give a single write
    // at about 500 ms. The dirty flag is set before this return so that none is missed.
    if (_saveScheduled) return;
    _saveScheduled = true;
    const platform::Weak<QBMediaDocumentsMostRecentDataSource> weakList(this);
    platform::DispatchQueue::main().after(kSaveDelay, [weakList] {
        if (const Ref<QBMediaDocumentsMostRecentDataSource> list = weakList.lock()) {
            // Cleared before saving, so the next change can schedule a new save even if this one
            // fails.
            list->_saveScheduled = false;
            list->save();
        }
    });
}

bool QBMediaDocumentsMostRecentDataSource::save()
{
    if (!_dirty) return true;
    platform::ValueArray archives;
    for (const Ref<QBTrack>& track : trackObjects()) {
        platform::ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
        // A track without an archive is left out of the file but stays in the list.
        if (!archive.empty()) archives.emplace_back(std::move(archive));
    }
    // The flag is cleared only after a successful write.
    if (!QBListFile::write(platform::Value(std::move(archives)), _path)) return false;
    _dirty = false;
    return true;
}
