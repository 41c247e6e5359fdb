#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <mutex>

class QBTrack;

/// The small per-track cache of analysis results the library lists show ("Cached Data.plist"
/// in the data folder): each track's tempo and key under its title ID, with the analysis
/// versions under "versionInfo". Loaded on first use, written atomically by `synchronize`.
/// One shared instance; any thread (its lock serialises the calls).
class DJCachedDataLibrary {
public:
    static DJCachedDataLibrary& sharedCachedDataLibrary();

    void setBpmForTrack(float bpm, const QBTrack& track);
    void setKeyForTrack(std::int32_t key, const QBTrack& track);
    /// The cached value, or none.
    platform::Value bpmForTrack(const QBTrack& track);
    platform::Value keyForTrack(const QBTrack& track);
    /// Writes the cache when it changed; false when writing failed (logged).
    bool synchronize();
    /// How often `synchronize` wrote the file.
    std::uint64_t writeCount();
    /// Forgets what is in memory, so the next use loads the file again (tests, a new container).
    void reset();

private:
    DJCachedDataLibrary() = default;
    void loadIfNeeded();
    platform::Value cachedValue(std::string_view key, const QBTrack& track);
    void setCachedValue(platform::Value value, std::string_view key, const QBTrack& track);

    std::mutex _lock;
    platform::ValueDictionary _entries;
    bool _loaded = false;
    bool _dirty = false;
    std::uint64_t _writeCount = 0;
};
