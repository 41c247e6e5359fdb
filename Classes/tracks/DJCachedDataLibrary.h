#pragma once
#include "Classes/tracks/DJAbstractDataLibrary.h"

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <mutex>
#include <string_view>

class QBTrack;

/// The small per-track cache of analysis results the library lists show ("Cached Data.plist"
/// in the data folder): each track's entry under its title ID at the file's root, with the
/// analysis versions beside them under "versionInfo". An entry is found by the title ID, else
/// the alternate title ID, else the persistent ID, and one found under another key moves to
/// the title ID. Setting a value that is stored already changes nothing; a change reaches the
/// file within a second, and `synchronize` writes it at once. One shared instance; any thread
/// (every call holds the store's lock, and values are handed out as copies).
class DJCachedDataLibrary final : private DJAbstractDataLibrary {
public:
    static DJCachedDataLibrary& sharedCachedDataLibrary();

    void setBpmForTrack(float bpm, const QBTrack& track);
    /// The key index 0–23 (even a major key, odd its relative minor).
    void setKeyForTrack(std::int32_t key, const QBTrack& track);
    /// A gain figure and its range for the track, kept and given back as they are.
    void setGainForTrack(float gain, const QBTrack& track);
    void setGainRangeForTrack(float gainRange, const QBTrack& track);
    /// The cached value, or none.
    platform::Value bpmForTrack(const QBTrack& track);
    platform::Value keyForTrack(const QBTrack& track);
    platform::Value gainForTrack(const QBTrack& track);
    platform::Value gainRangeForTrack(const QBTrack& track);

    /// Stores `value` under `key` in the track's entry, made under its title ID when it has
    /// none; none removes the key. The store changes only when the value differs.
    void setValueForKeyForTrack(const platform::Value& value, std::string_view key, const QBTrack& track);
    /// The value under `key` in the track's entry, or none.
    platform::Value cachedValueForKeyTrack(std::string_view key, const QBTrack& track);
    /// The track's whole entry, or none.
    platform::Value cachedObjectForTrack(const QBTrack& track);

    /// Writes the cache now when a change is not on disk yet; false when writing failed (logged;
    /// it stays changed).
    bool synchronize();
    /// How often the cache was taken to be written.
    std::uint64_t writeCount();
    /// Forgets what is in memory, changes not on disk yet too, so the next use loads the file
    /// again (tests, a new container).
    void reset();

private:
    DJCachedDataLibrary() = default;

    std::string libraryLocation() const override;
    std::optional<platform::ValueDictionary> versionDictionary() const override;
    /// Under the store's lock: `synchronize` holds it already when it writes, hence recursive.
    platform::Result<std::vector<platform::FileContents>> contents() override;

    std::recursive_mutex m_lock;
    std::uint64_t m_writeCount = 0;
};
