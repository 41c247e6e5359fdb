#include "Classes/tracks/DJCachedDataLibrary.h"

#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

namespace {

std::string libraryLocation()
{
    return platform::ApplicationContainer::dataFolder() + "/Cached Data.plist";
}

platform::ValueDictionary versionInfo()
{
    platform::ValueDictionary versions;
    for (const std::string& name : DJProcessingUtils::allProcessorClassNames())
        if (const QBProcessingClass* processorClass = DJProcessingUtils::processorClassNamed(name))
            versions[std::string(processorClass->analyzeInfoKey)] = processorClass->analyzeInfoVersion;
    return versions;
}

}  // namespace

DJCachedDataLibrary& DJCachedDataLibrary::sharedCachedDataLibrary()
{
    static DJCachedDataLibrary* shared = new DJCachedDataLibrary();  // never released
    return *shared;
}

void DJCachedDataLibrary::loadIfNeeded()
{
    if (_loaded)
        return;
    _loaded = true;
    _entries.clear();
    if (platform::FileManager::exists(libraryLocation())) {
        auto read = platform::PropertyList::readFile(libraryLocation());
        if (read && read->isDictionary())
            _entries = read->asDictionary();
        else
            platform::log("Error: %@", read ? std::string("not a dictionary") : read.error().description());
    }
    if (_entries.find("versionInfo") == _entries.end()) {
        _entries["versionInfo"] = versionInfo();
        _dirty = true;
    }
}

platform::Value DJCachedDataLibrary::cachedValue(std::string_view key, const QBTrack& track)
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    const auto entry = _entries.find(track.titleID());
    return entry == _entries.end() ? platform::Value() : entry->second[key];
}

void DJCachedDataLibrary::setCachedValue(platform::Value value, std::string_view key, const QBTrack& track)
{
    std::lock_guard guard(_lock);
    loadIfNeeded();
    platform::Value& slot = _entries[track.titleID()];
    platform::ValueDictionary entry = slot.isDictionary() ? slot.asDictionary() : platform::ValueDictionary();
    entry[std::string(key)] = std::move(value);
    slot = std::move(entry);
    _dirty = true;
}

void DJCachedDataLibrary::setBpmForTrack(float bpm, const QBTrack& track)
{
    setCachedValue(bpm, "bpm", track);
}

void DJCachedDataLibrary::setKeyForTrack(std::int32_t key, const QBTrack& track)
{
    setCachedValue(key, "key", track);
}

platform::Value DJCachedDataLibrary::bpmForTrack(const QBTrack& track)
{
    return cachedValue("bpm", track);
}

platform::Value DJCachedDataLibrary::keyForTrack(const QBTrack& track)
{
    return cachedValue("key", track);
}

bool DJCachedDataLibrary::synchronize()
{
    std::lock_guard guard(_lock);
    if (!_loaded || !_dirty)
        return true;
    auto bytes = platform::PropertyList::write(_entries, platform::PropertyList::Format::binary);
    if (!bytes) {
        platform::log("Error: %@", bytes.error().description());
        return false;
    }
    platform::FileManager::createFolder(platform::ApplicationContainer::dataFolder());
    if (auto written = platform::FileManager::writeAtomically(*bytes, libraryLocation()); !written) {
        platform::log("Error: %@", written.error().description());
        return false;
    }
    _dirty = false;
    ++_writeCount;
    return true;
}

std::uint64_t DJCachedDataLibrary::writeCount()
{
    std::lock_guard guard(_lock);
    return _writeCount;
}

void DJCachedDataLibrary::reset()
{
    std::lock_guard guard(_lock);
    _entries.clear();
    _loaded = false;
    _dirty = false;
}
