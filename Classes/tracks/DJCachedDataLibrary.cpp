/*
 * Keeps each track's bpm, key, gain and gain range as a dictionary of values in a property list in
 * the application's data folder. The typed setters and getters only pick a key; one generic setter
 * and one generic getter do the work on the track's entry. Those two, like the building of the
 * file's contents and the synchronizing, run under m_lock, so that a read-modify-write of an entry
 * is not interleaved with another.
 */
#include "Classes/tracks/DJCachedDataLibrary.h"

#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Foundation/ApplicationContainer.h"

namespace {

constexpr std::string_view kBpmKey = "bpm";
constexpr std::string_view kKeyKey = "key";
constexpr std::string_view kGainKey = "gain";
constexpr std::string_view kGainRangeKey = "gainRange";

}  // namespace

DJCachedDataLibrary& DJCachedDataLibrary::sharedCachedDataLibrary()
{
    // A local static is initialised once even if several threads arrive together, and since
    // nothing deletes the object it stays usable while other statics are destroyed at exit.
    static DJCachedDataLibrary* shared = new DJCachedDataLibrary();  // never released
    return *shared;
}

std::string DJCachedDataLibrary::libraryLocation() const
{
    return platform::ApplicationContainer::dataFolder() + "/Cached Data.plist";
}

std::optional<platform::ValueDictionary> DJCachedDataLibrary::versionDictionary() const
{
    platform::ValueDictionary versions;
    // Names without a processor class are skipped. Where two classes share an analyzeInfoKey, the
    // later one's version stands.
    for (const std::string& name : DJProcessingUtils::allProcessorClassNames())
        if (const QBProcessingClass* processorClass = DJProcessingUtils::processorClassNamed(name))
            versions[std::string(processorClass->analyzeInfoKey)] = processorClass->analyzeInfoVersion;
    return versions;
}

platform::Value DJCachedDataLibrary::cachedObjectForTrack(const QBTrack& track)
{
    const std::lock_guard guard(m_lock);
    return objectForTrack(track);
}

platform::Value DJCachedDataLibrary::cachedValueForKeyTrack(std::string_view key, const QBTrack& track)
{
    const std::lock_guard guard(m_lock);
    const platform::Value entry = objectForTrack(track);
    // A track without a dictionary entry gives an empty value, which callers can tell from a
    // stored 0.
    return entry.isDictionary() ? entry[key] : platform::Value();
}

void DJCachedDataLibrary::setValueForKeyForTrack(const platform::Value& value, std::string_view key, const QBTrack& track)
{
    // Held from the read to the store: two threads setting bpm and gain of one track would
    // otherwise both start from the same entry, and the later store would drop the other's value.
    const std::lock_guard guard(m_lock);
    platform::Value entry = objectForTrack(track);
    const std::string titleID = track.titleID();
    if (!entry.isDictionary())
        entry = createdIfNotExistingLibraryEntryForSongWithID(titleID);
    // Setting the value already held, such as the same bpm after a repeated analysis, ends here
    // and stores nothing.
    if (!entry.isDictionary() || entry[key] == value)
        return;
    // The change is made on a copy, which then replaces the entire entry, so the track's other
    // keys carry over.
    platform::ValueDictionary changed = entry.asDictionary();
    // An empty value removes the key instead of being stored under it.
    if (value.isNone())
        changed.erase(std::string(key));
    else
        changed[std::string(key)] = value;
    setObjectForSongKey(platform::Value(std::move(changed)), titleID);
}

void DJCachedDataLibrary::setBpmForTrack(float bpm, const QBTrack& track)
{
    setValueForKeyForTrack(bpm, kBpmKey, track);
}

void DJCachedDataLibrary::setKeyForTrack(std::int32_t key, const QBTrack& track)
{
    setValueForKeyForTrack(key, kKeyKey, track);
}

void DJCachedDataLibrary::setGainForTrack(float gain, const QBTrack& track)
{
    setValueForKeyForTrack(gain, kGainKey, track);
}

void DJCachedDataLibrary::setGainRangeForTrack(float gainRange, const QBTrack& track)
{
    setValueForKeyForTrack(gainRange, kGainRangeKey, track);
}

platform::Value DJCachedDataLibrary::bpmForTrack(const QBTrack& track)
{
    return cachedValueForKeyTrack(kBpmKey, track);
}

platform::Value DJCachedDataLibrary::keyForTrack(const QBTrack& track)
{
    return cachedValueForKeyTrack(kKeyKey, track);
}

platform::Value DJCachedDataLibrary::gainForTrack(const QBTrack& track)
{
    return cachedValueForKeyTrack(kGainKey, track);
}

platform::Value DJCachedDataLibrary::gainRangeForTrack(const QBTrack& track)
{
    return cachedValueForKeyTrack(kGainRangeKey, track);
}

platform::Result<std::vector<platform::FileContents>> DJCachedDataLibrary::contents()
{
    const std::lock_guard guard(m_lock);
    // Counted before the contents are built, so an attempt that fails counts too.
    ++m_writeCount;
    return DJAbstractDataLibrary::contents();
}

bool DJCachedDataLibrary::synchronize()
{
    const std::lock_guard guard(m_lock);
    return DJAbstractDataLibrary::synchronize();
}

std::uint64_t DJCachedDataLibrary::writeCount()
{
    const std::lock_guard guard(m_lock);
    return m_writeCount;
}

void DJCachedDataLibrary::reset()
{
    // Before the lock: a write under way takes it for the contents.
    discardPendingWrites();
    const std::lock_guard guard(m_lock);
    discardLibrary();
}
