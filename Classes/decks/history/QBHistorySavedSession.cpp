/*
 * Gives access to a DJ set stored as a property list and renames or edits that file.
 * sessionTracks() calls load() when no tracks are held yet, and load() fills the tracks and both
 * dates in one pass. Attributes bypass these cached members: each access reads the file again
 * through readFile(). Since path() is built from m_name, file and name must change together in
 * setName().
 */
#include "Classes/decks/history/QBHistorySavedSession.h"

#include "Classes/core/QBListFile.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBTrackArchiver.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

namespace {

using platform::Ref;

std::optional<platform::Date> dateOf(const platform::ValueDictionary& data, const char* key)
{
    const auto found = data.find(key);
    // The kind is checked before asDate(), so a date stored as text, for instance, counts as
    // absent.
    if (found == data.end() || found->second.kind() != platform::ValueKind::date) return std::nullopt;
    return found->second.asDate();
}

}  // namespace

const platform::ClassInfo& QBHistorySavedSession::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBHistorySavedSession>("QBHistorySavedSession", platform::Object::staticClassInfo())
            .property(kName, &QBHistorySavedSession::name, &QBHistorySavedSession::setName)
            .readOnly("fileName", &QBHistorySavedSession::fileName)
            .property(kTracks, platform::ValueKind::array,
                      [](platform::Object& o) { return platform::Value(static_cast<QBHistorySavedSession&>(o).tracks()); });
    return info;
}

Ref<QBHistorySavedSession> QBHistorySavedSession::withName(const std::string& folder, const std::string& fileName,
                                                           std::optional<std::vector<Ref<QBTrack>>> tracks)
{
    // The name is tested before the disk is asked, which keeps the path inside the folder: "../x"
    // would become "-x" in safeFileName(), differs from it and is refused. Callers must expect
    // null.
    if (!isPlainFileName(fileName) || !platform::FileManager::exists(sessionPath(folder, fileName))) {
        platform::log("Ignoring missing history session '%@'", fileName);
        return nullptr;
    }
    return platform::make<QBHistorySavedSession>(folder, fileName, std::move(tracks));
}

// Tracks passed in count as loaded, so sessionTracks() returns them without reading the file. An
// empty list means a set known to have no tracks, whereas no value means not read yet.
QBHistorySavedSession::QBHistorySavedSession(std::string folder, std::string fileName,
                                             std::optional<std::vector<Ref<QBTrack>>> tracks)
    : m_folder(std::move(folder)), m_name(std::move(fileName)), m_tracks(std::move(tracks))
{
}

QBHistorySavedSession::~QBHistorySavedSession() = default;

std::optional<platform::ValueDictionary> QBHistorySavedSession::readFile() const
{
    // The limit is 16 << 20, that is 16,777,216 bytes. An unreadable file and one holding
    // something other than a dictionary both end as no value; error() is asked just in the first
    // case.
    const auto read = platform::PropertyList::readFile(path(), kMaximumFileBytes);
    if (!read || !read->isDictionary()) {
        platform::log("Warning: the DJ set %@ cannot be read: %@", path(), read ? std::string("it holds no dictionary") : read.error().description());
        return std::nullopt;
    }
    return read->asDictionary();
}

void QBHistorySavedSession::load()
{
    // The list is created before reading, so that even a failed read leaves an empty one:
    // sessionTracks() can then dereference it and does not try the file again. A second load()
    // starts from empty too.
    m_tracks.emplace();
    const auto data = readFile();
    if (!data) return;
    m_startDate = dateOf(*data, "startDate");
    m_endDate = dateOf(*data, "endDate");
    const auto entries = data->find("tracks");
    if (entries == data->end() || !entries->second.isArray()) return;
    for (const platform::Value& entry : entries->second.asArray()) {
        // A bad entry is skipped rather than ending the load: of three entries with a string in
        // the middle, two can still become tracks, so list positions may differ from those in the
        // file.
        if (!entry.isDictionary()) continue;
        const platform::ValueDictionary& archive = entry.asDictionary();
        const Ref<QBTrack> track = QBTrackArchiver::track(platform::Value(archive));
        if (!track) continue;
        for (const std::string& key : {QBTrack::kPlaybackStartTimeKey, QBTrack::kPlaybackDeckNumberKey}) {
            const auto found = archive.find(key);
            if (found != archive.end()) track->setObjectForKey(found->second, key);
        }
        m_tracks->push_back(track);
    }
}

std::vector<Ref<QBTrack>> QBHistorySavedSession::sessionTracks()
{
    if (!m_tracks) load();
    return *m_tracks;
}

platform::ValueArray QBHistorySavedSession::tracks()
{
    platform::ValueArray values;
    for (const Ref<QBTrack>& track : sessionTracks()) values.emplace_back(track);
    return values;
}

bool QBHistorySavedSession::validateName(const std::string& name) const
{
    if (!isPlainFileName(name)) return false;
    // The own name passes although its file exists.
    return name == m_name || !platform::FileManager::exists(sessionPath(m_folder, name));
}

void QBHistorySavedSession::setName(const std::string& name)
{
    if (name == m_name) return;
    const std::string target = sessionPath(m_folder, name);
    if (!isPlainFileName(name) || platform::FileManager::exists(target)) {
        platform::log("Error: %@", platform::format("\"%@\" cannot name a session file", name));
        return;
    }
    // path() still leads to the old file here. m_name follows once the move has succeeded, so a
    // failure leaves it matching the file, and the notice below is not created for a refused
    // rename.
    const auto moved = platform::FileManager::move(path(), target);
    if (!moved) {
        platform::log("Error: %@", moved.error().description());
        return;
    }
    const platform::ChangeNotice notice(*this, kName);
    m_name = name;
}

platform::Value QBHistorySavedSession::attributeForKey(const std::string& key)
{
    // The whole file is parsed for a single key, which matters to a caller asking for many.
    const auto data = readFile();
    if (!data) return {};
    const auto found = data->find(key);
    return found == data->end() ? platform::Value() : found->second;
}

void QBHistorySavedSession::setAttributeForKey(const platform::Value& value, const std::string& key)
{
    // The full dictionary is read, altered and written back, so tracks, dates and other keys
    // survive. When it cannot be read nothing is written, as a dictionary with this one key would
    // replace the set.
    auto data = readFile();
    if (!data) return;
    if (value.isNoneOrNull()) data->erase(key);
    else (*data)[key] = value;
    QBListFile::write(platform::Value(std::move(*data)), path());
}
