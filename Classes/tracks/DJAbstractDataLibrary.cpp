/*
 * Keeps a property list in memory as two dictionaries, the song entries and the remaining root
 * keys, and joins them again whenever the list is handed out or written. Accessors load the file
 * on first use through loadIfNeeded. Changes go through markDirty, which tells the coalescing
 * writer, and the writer later calls back into contents for the bytes. Subclasses steer this
 * through the location, songs key and version hooks, and follow it through the did and will
 * callbacks.
 */
#include "Classes/tracks/DJAbstractDataLibrary.h"

#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

namespace {

constexpr std::size_t kKeptUnreadableCopies = 3;
constexpr const char* kVersionInfoKey = "versionInfo";

}  // namespace

DJAbstractDataLibrary::DJAbstractDataLibrary()
    : m_file("the song entries", platform::CoalescedFileWriter::ContentsThread::main, [this] { return contents(); })
{
}

DJAbstractDataLibrary::~DJAbstractDataLibrary() = default;

void DJAbstractDataLibrary::markDirty()
{
    m_isDirty = true;
    m_file.noteChange();
}

std::string DJAbstractDataLibrary::libraryLocation() const
{
    platform::log("Need to override libraryLocation in subclass");
    return {};
}

platform::ValueDictionary DJAbstractDataLibrary::allSongsSettingsDictionaryFromDictionary(
    const platform::ValueDictionary& list) const
{
    const std::optional<std::string> songsKey = topLevelSongsKey();
    if (!songsKey) {
        platform::ValueDictionary songs = list;
        // With the entries at the root, whatever remains after this counts as a song.
        songs.erase(kVersionInfoKey);
        return songs;
    }
    const auto songs = list.find(*songsKey);
    return songs == list.end() ? platform::ValueDictionary() : songs->second.asDictionary();
}

platform::ValueDictionary DJAbstractDataLibrary::assembled() const
{
    const std::optional<std::string> songsKey = topLevelSongsKey();
    if (!songsKey) {
        platform::ValueDictionary list = m_songs;
        // insert keeps existing keys, so a song entry stored under the same key as a root value
        // wins over it.
        list.insert(m_rest.begin(), m_rest.end());
        return list;
    }
    platform::ValueDictionary list = m_rest;
    list[*songsKey] = m_songs;
    return list;
}

void DJAbstractDataLibrary::loadIfNeeded()
{
    if (m_loaded)
        return;
    // Set before the work, so a didLoadLibrary override can use the accessors without starting a
    // second load.
    m_loaded = true;
    m_songs.clear();
    m_rest.clear();
    const std::string path = libraryLocation();
    // Without a location the store counts as loaded and empty, and didLoadLibrary is not called.
    if (path.empty())
        return;
    bool loaded = false;
    if (platform::FileManager::exists(path)) {
        auto read = platform::PropertyList::readFile(path, kMaximumFileBytes);
        if (read && read->isDictionary()) {
            const platform::ValueDictionary& list = read->asDictionary();
            m_songs = allSongsSettingsDictionaryFromDictionary(list);
            if (const std::optional<std::string> songsKey = topLevelSongsKey()) {
                m_rest = list;
                // The songs are held in m_songs, and assembled puts them back under this key.
                m_rest.erase(*songsKey);
            } else if (const auto versions = list.find(kVersionInfoKey); versions != list.end()) {
                m_rest.insert(*versions);
            }
            loaded = true;
        } else {
            // What may still be recovered from it is kept; the store starts empty beside it.
            platform::log("Error: %@", read ? path + ": the library is not a dictionary" : read.error().description());
            if (auto aside = platform::FileManager::keepAside(path, kKeptUnreadableCopies); !aside)
                platform::log("Error: %@", aside.error().description());
        }
    }
    const std::optional<platform::ValueDictionary> versions = versionDictionary();
    // A new file holds the versions already; one that lacks them gets them with the next write.
    if (!loaded && createDataBaseFile() && versions)
        m_rest[kVersionInfoKey] = *versions;
    // Versions read from the file stay as they are, even where they differ from versionDictionary.
    if (versions && !m_rest.count(kVersionInfoKey)) {
        m_rest[kVersionInfoKey] = *versions;
        markDirty();
    }
    didLoadLibrary();
}

// Writes the empty list directly rather than through m_file, so its result is known at once and
// the store doesn't become dirty.
bool DJAbstractDataLibrary::createDataBaseFile()
{
    platform::ValueDictionary list;
    if (const auto songsKey = topLevelSongsKey())
        list[*songsKey] = platform::ValueDictionary();
    if (const auto versions = versionDictionary())
        list[kVersionInfoKey] = *versions;
    return writeList(list);
}

bool DJAbstractDataLibrary::writeList(const platform::ValueDictionary& list) const
{
    auto bytes = platform::PropertyList::write(list, platform::PropertyList::Format::binary);
    if (!bytes) {
        platform::log("Error: %@", bytes.error().description());
        return false;
    }
    const std::string path = libraryLocation();
    // The folder has to exist before the atomic write; if it can't be made, the failure shows up
    // in the write below.
    platform::FileManager::createFolder(platform::paths::deletingLastComponent(path));
    if (auto written = platform::FileManager::writeAtomically(*bytes, path); !written) {
        platform::log("Error: %@", written.error().description());
        return false;
    }
    return true;
}

platform::ValueDictionary DJAbstractDataLibrary::quibLibrary()
{
    loadIfNeeded();
    return assembled();
}

const platform::ValueDictionary& DJAbstractDataLibrary::allSongsSettingsDictionary()
{
    loadIfNeeded();
    return m_songs;
}

platform::Value DJAbstractDataLibrary::objectForSongKey(const std::string& songKey)
{
    loadIfNeeded();
    const auto entry = m_songs.find(songKey);
    return entry == m_songs.end() ? platform::Value() : entry->second;
}

void DJAbstractDataLibrary::setObjectForSongKey(const platform::Value& entry, const std::string& songKey)
{
    if (entry.isNone())
        return;
    loadIfNeeded();
    m_songs[songKey] = entry;
    markDirty();
    didChangeSongKey(songKey);
}

void DJAbstractDataLibrary::removeObjectForSongKey(const std::string& songKey)
{
    loadIfNeeded();
    // Removing a key that isn't there still marks the store dirty and reports the change.
    m_songs.erase(songKey);
    markDirty();
    didChangeSongKey(songKey);
}

void DJAbstractDataLibrary::removeKeyOfSongKey(const std::string& keyPath, const std::string& songKey)
{
    loadIfNeeded();
    const auto found = m_songs.find(songKey);
    // The key path is matched as one literal key of the entry; it is not split at its dots.
    if (found == m_songs.end() || !found->second.isDictionary() || !found->second.asDictionary().count(keyPath))
        return;
    platform::ValueDictionary entry = found->second.asDictionary();
    entry.erase(keyPath);
    found->second = std::move(entry);
    markDirty();
    didChangeSongKey(songKey);
}

platform::Value DJAbstractDataLibrary::objectForTrack(const QBTrack& track)
{
    const std::string titleID = track.titleID();
    if (titleID.empty())
        return {};
    // The order sets the precedence, and the title ID comes first because entries found under the
    // others move to it.
    std::vector<std::string> keys{titleID, track.alternateTitleID()};
    if (const platform::Value persistentID = track.persistentID(); !persistentID.isNoneOrNull())
        keys.push_back(persistentID.toString());
    return objectForAlternateSongKeys(keys);
}

platform::Value DJAbstractDataLibrary::objectForAlternateSongKeys(const std::vector<std::string>& keys)
{
    loadIfNeeded();
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const auto found = m_songs.find(keys[index]);
        if (found == m_songs.end())
            continue;
        // Copied before the loop below, which erases the element that found points to.
        const platform::Value entry = found->second;
        // With keys A, B and C and the entry under B, B and C are erased and the entry is stored
        // under A, with a change reported for each key touched. An entry found under A leaves B
        // and C alone.
        if (index > 0 && !keys.front().empty()) {
            for (std::size_t other = 1; other < keys.size(); ++other)
                if (m_songs.erase(keys[other]) > 0)
                    didChangeSongKey(keys[other]);
            m_songs[keys.front()] = entry;
            markDirty();
            didChangeSongKey(keys.front());
        }
        return entry;
    }
    return {};
}

platform::Value DJAbstractDataLibrary::createdIfNotExistingLibraryEntryForSongWithID(const std::string& songKey)
{
    if (songKey.empty())
        return {};
    loadIfNeeded();
    platform::Value& entry = m_songs[songKey];
    // The lookup above inserts a none value for a missing key; that, or any other value that isn't
    // a dictionary, is replaced by an empty one.
    if (!entry.isDictionary()) {
        entry = platform::ValueDictionary();
        markDirty();
        didChangeSongKey(songKey);
    }
    // Looked up again, since a didChangeSongKey override may have changed the map.
    return m_songs[songKey];
}

platform::Value DJAbstractDataLibrary::rootValue(const std::string& key)
{
    loadIfNeeded();
    const auto found = m_rest.find(key);
    return found == m_rest.end() ? platform::Value() : found->second;
}

void DJAbstractDataLibrary::setRootValue(const std::string& key, const platform::Value& value)
{
    loadIfNeeded();
    // When the songs sit at the root, a key other than "versionInfo" would be read back as a song
    // entry on the next load.
    m_rest[key] = value;
    markDirty();
}

platform::Result<std::vector<platform::FileContents>> DJAbstractDataLibrary::contents()
{
    // A store that isn't loaded hands over no file; its empty dictionaries would otherwise replace
    // the list on disk.
    if (!m_loaded)
        return std::vector<platform::FileContents>();
    // Runs before the list is assembled, so changes a subclass makes here are part of these bytes.
    willSynchronize();
    auto bytes = platform::PropertyList::write(assembled(), platform::PropertyList::Format::binary);
    if (!bytes)
        return bytes.error();
    // Cleared once the bytes exist, not once they are on disk; a failed conversion above leaves
    // the store dirty.
    m_isDirty = false;
    return std::vector<platform::FileContents>{{libraryLocation(), std::move(*bytes)}};
}

bool DJAbstractDataLibrary::synchronize()
{
    if (!m_file.flush()) {
        // contents may have cleared the flag before the write failed, so it is set again.
        m_isDirty = true;
        return false;
    }
    didSynchronize();
    return true;
}

void DJAbstractDataLibrary::synchronizeAndDeleteLibrary()
{
    // Unwritten changes stay in memory rather than being lost.
    if (synchronize())
        discardLibrary();
}

void DJAbstractDataLibrary::discardLibrary()
{
    // From here contents returns no files, so a write still pending can't store the emptied
    // dictionaries.
    m_loaded = false;
    m_isDirty = false;
    m_songs.clear();
    m_rest.clear();
}
