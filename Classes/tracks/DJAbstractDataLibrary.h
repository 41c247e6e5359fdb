#pragma once
#include "Platform/Foundation/CoalescedFileWriter.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QBTrack;

/// A property-list store of one entry per song, loaded on first use and written atomically
/// within a second of each change, and at once by `synchronize`. A subclass names its file, the
/// key its song entries sit under (or none: they sit at the root, beside "versionInfo") and the
/// version dictionary it keeps. A file that cannot be read is kept aside, never overwritten.
/// The caller serialises the calls (the user store is used on the main thread, the cache of
/// analysis results takes its own lock, also around `contents`); the writer takes the contents
/// on the main thread.
class DJAbstractDataLibrary {
public:
    /// Changes not on disk yet are dropped: a store that goes synchronizes first.
    virtual ~DJAbstractDataLibrary();
    DJAbstractDataLibrary();
    DJAbstractDataLibrary(const DJAbstractDataLibrary&) = delete;
    DJAbstractDataLibrary& operator=(const DJAbstractDataLibrary&) = delete;

    /// The largest file that is read, in bytes: entries for a library of many ten thousand songs.
    static constexpr std::uint64_t kMaximumFileBytes = 64u << 20;

    /// The whole list as it would be written, loading it on first use.
    platform::ValueDictionary quibLibrary();
    /// Every song entry by song key.
    const platform::ValueDictionary& allSongsSettingsDictionary();
    /// The song entries of a list of this store's format.
    platform::ValueDictionary allSongsSettingsDictionaryFromDictionary(const platform::ValueDictionary& list) const;

    /// One entry, or none.
    platform::Value objectForSongKey(const std::string& songKey);
    /// Stores an entry (none is ignored); the store becomes dirty.
    void setObjectForSongKey(const platform::Value& entry, const std::string& songKey);
    void removeObjectForSongKey(const std::string& songKey);
    /// Removes one key path of an entry; dirty only when it was there.
    void removeKeyOfSongKey(const std::string& keyPath, const std::string& songKey);
    /// The entry of `track` under its title ID, else its alternate title ID, else its
    /// persistent ID (moved to the title ID); none without a title ID.
    platform::Value objectForTrack(const QBTrack& track);
    /// The entry found first under `keys`; one found under a later key moves to the first
    /// key and the other keys go.
    platform::Value objectForAlternateSongKeys(const std::vector<std::string>& keys);
    /// The entry for `songKey`, made empty when missing; none for an empty key.
    platform::Value createdIfNotExistingLibraryEntryForSongWithID(const std::string& songKey);

    /// Whether a change was made that is not taken for writing yet.
    bool isDirty() const noexcept { return m_isDirty; }
    /// Writes the file now when a change is not on disk yet; false when writing failed (the
    /// store stays dirty).
    bool synchronize();
    /// Writes, then forgets the list, which is read again on the next use; keeps it when
    /// writing failed.
    void synchronizeAndDeleteLibrary();

protected:
    /// The file; the base logs "Need to override libraryLocation in subclass".
    virtual std::string libraryLocation() const;
    /// The key the song entries sit under; none: the root holds them.
    virtual std::optional<std::string> topLevelSongsKey() const { return std::nullopt; }
    /// Stored under "versionInfo" when the list lacks one; none for no version.
    virtual std::optional<platform::ValueDictionary> versionDictionary() const { return std::nullopt; }
    /// After the list was loaded from its file, or made for a new file.
    virtual void didLoadLibrary() {}
    /// Before a changed list is written.
    virtual void willSynchronize() {}
    /// After the list was written.
    virtual void didSynchronize() {}
    /// After the entry of `songKey` was made, changed, moved or removed.
    virtual void didChangeSongKey(const std::string& /*songKey*/) {}
    /// The file as the store holds it now, for its writer (main thread).
    virtual platform::Result<std::vector<platform::FileContents>> contents();

    /// A change: the file is written within a second.
    void markDirty();
    /// Forgets the loaded list and its unwritten changes: the next use reads the file again.
    void discardLibrary();
    /// Drops the writes still pending; nothing is written until the next change. Waits for a
    /// write under way, whose contents the store's own lock guards: never under that lock.
    void discardPendingWrites() { m_file.discardPendingChanges(); }
    /// A value of the list's root beside the song entries (none when missing), and setting one
    /// (the store becomes dirty). A store whose entries sit at the root has "versionInfo" alone.
    platform::Value rootValue(const std::string& key);
    void setRootValue(const std::string& key, const platform::Value& value);

private:
    void loadIfNeeded();
    bool createDataBaseFile();
    bool writeList(const platform::ValueDictionary& list) const;
    platform::ValueDictionary assembled() const;

    bool m_loaded = false;
    bool m_isDirty = false;
    platform::ValueDictionary m_songs;  // kept apart so a change copies one entry, not all
    platform::ValueDictionary m_rest;   // the other keys of the root (only "versionInfo" beside root entries)
    platform::CoalescedFileWriter m_file;  // last: its thread may ask for the contents until it goes
};
