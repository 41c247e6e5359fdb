/*
 * Keeps the analysis results of tracks on disk and passes tempo and key on to the cached-data
 * library. Results have two forms, the one callers work with in memory and the packed one in the
 * file, and DJProcessingUtils converts between them. Reads and merging saves go through
 * readLocked, which also moves files found under older identifiers and relies on its caller
 * holding the path's lock. After a read for use or a save, cacheDataForTrack runs on the main
 * thread with the memory form. A file that cannot be read is logged and counts as no results, so
 * the next save starts from nothing.
 */
#include "Classes/tracks/DJProcessingDataManager.h"

#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

namespace {

// Limits the identifier alone: with the dot and the extension it makes 200 + 13 = 213 bytes, below
// the 255 that common file systems allow for a name.
constexpr std::size_t kMaxFileNameBytes = 200;

// One lock per stripe of track files: a save reads, merges and writes under it, so two
// saves of one track never lose each other's entries.
std::mutex& lockForPath(const std::string& path)
{
    static std::array<std::mutex, 64> locks;
    // Different paths can share a stripe, and std::mutex is not recursive, so code that holds one
    // of these locks must not ask for a second: it could be the same one and would deadlock.
    return locks[std::hash<std::string>{}(path) % locks.size()];
}

// Keeps an identifier to a single path component, since it becomes the file name unchanged: a
// leading dot (hidden files, "." and ".."), both slashes and control characters are refused.
bool isSafeFileName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxFileNameBytes || name.front() == '.')
        return false;
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
    // there, fall below 0x20 and have the whole name refused.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

/// The analysis file at `path`, read whole when it is no longer than an analysis file can be.
std::optional<platform::ValueDictionary> readAnalysisFile(const std::string& path)
{
    auto bytes = platform::FileManager::readFile(path, DJProcessingDataManager::kMaximumFileBytes);
    if (!bytes) {
        platform::log("Error: %@", bytes.error().description());
        return std::nullopt;
    }
    auto value = platform::PropertyList::read(*bytes);
    if (!value) {
        platform::log("Error: the analysis file %@ cannot be read: %@", path, value.error().description());
        return std::nullopt;
    }
    // A property list may hold an array or a string at its root, while callers look entries up by
    // key.
    if (!value->isDictionary()) {
        platform::log("Error: the analysis file %@ holds no dictionary", path);
        return std::nullopt;
    }
    return value->asDictionary();
}

// A save cut short by a crash leaves its temporary file in the bucket folder; the first
// write into a bucket in a process removes those.
void sweepFolderOnce(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard guard(lock);
        // Testing and marking the folder are one step under the lock, so two threads cannot both
        // take theirs for the first write.
        if (!swept.insert(folder).second)
            return;
    }
    platform::FileManager::removeStaleTemporaryFiles(folder);
}

bool writeFile(const platform::ValueDictionary& result, const std::string& path)
{
    sweepFolderOnce(std::filesystem::path(path).parent_path().string());
    auto bytes = platform::PropertyList::write(result, platform::PropertyList::Format::binary);
    if (!bytes) {
        platform::log("Error: %@", bytes.error().description());
        return false;
    }
    if (auto written = platform::FileManager::writeAtomically(*bytes, path); !written) {
        platform::log("Error: unable to save processing result to '%@' - %@", path, written.error().description());
        return false;
    }
    return true;
}

// The caller holds lockForPath(path), and `path` is the track's current file. That file decides
// when it exists, even if it cannot be read; otherwise the alternate title ID and then the
// persistent ID are tried, and the first of their files that exists decides.
std::optional<platform::ValueDictionary> readLocked(const QBTrack& track, const std::string& path)
{
    std::error_code error;
    if (platform::FileManager::exists(path)) {
        // Sets the modification date to now, so it tells the last use and not just the last write;
        // if that fails, the read still goes on.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), error);
        if (error)
            platform::log("Error: %@", error.message());
        return readAnalysisFile(path);
    }
    // An older identifier's file moves to the current name: written there first, then removed.
    std::vector<std::string> older;
    if (const std::string alternate = track.alternateTitleIDHash(); !alternate.empty())
        older.push_back(alternate);
    if (const platform::Value persistentID = const_cast<QBTrack&>(track).persistentID(); !persistentID.isNoneOrNull())
        older.push_back(persistentID.toString());
    for (const std::string& identifier : older) {
        const auto oldPath = DJProcessingDataManager::analyzeFilePathForTrackWithTrackID(identifier, false);
        // An identifier that cannot be a file name, such as one with a slash, has no path and is
        // passed over.
        if (!oldPath || *oldPath == path || !platform::FileManager::exists(*oldPath))
            continue;
        auto result = readAnalysisFile(*oldPath);
        if (!result)
            return std::nullopt;
        // Called for the folders it creates; the path it returns is already at hand.
        DJProcessingDataManager::analyzeFilePathForTrack(track, true);
        (*result)["info"] = DJProcessingUtils::infoDictionaryForTrack(track);
        // If the write fails, the old file stays for the next read to move, and this caller still
        // gets the result.
        if (writeFile(*result, path))
            platform::FileManager::remove(*oldPath);
        return result;
    }
    return std::nullopt;
}

}  // namespace

std::string DJProcessingDataManager::analyzeSubfolderNameForTrackID(std::string_view trackID)
{
    std::string ascii(trackID);
    for (char& c : ascii)
        if (static_cast<unsigned char>(c) > 0x7F)
            c = '?';
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(ascii.data()), static_cast<uInt>(ascii.size()));
    char bucket[4];
    std::snprintf(bucket, sizeof bucket, "%.2u", static_cast<unsigned>(crc % 100));
    return bucket;
}

std::string DJProcessingDataManager::analyzeFolderPath()
{
    return platform::ApplicationContainer::dataFolder() + "/Metadata";
}

std::optional<std::string> DJProcessingDataManager::analyzeFilePathForTrack(const QBTrack& track, bool creatingSubfolder)
{
    const std::string identifier = track.titleIDHash();
    if (identifier.empty())
        return std::nullopt;
    return analyzeFilePathForTrackWithTrackID(identifier, creatingSubfolder);
}

std::optional<std::string> DJProcessingDataManager::analyzeFilePathForTrackWithTrackID(std::string_view trackID,
                                                                                       bool creatingSubfolder)
{
    if (!isSafeFileName(trackID))
        return std::nullopt;
    const std::string folder = analyzeFolderPath() + "/" + analyzeSubfolderNameForTrackID(trackID);
    if (creatingSubfolder) {
        // Goes before the bucket folder, because the exclusion from backup is set only when this
        // call creates "Metadata" itself.
        createAnalyzeFolderIfItDoesNotExist();
        platform::FileManager::createFolder(folder);
    }
    return folder + "/" + std::string(trackID) + "." + std::string(kFileExtension);
}

void DJProcessingDataManager::createAnalyzeFolderIfItDoesNotExist()
{
    const std::string folder = analyzeFolderPath();
    if (platform::FileManager::isFolder(folder))
        return;
    if (auto created = platform::FileManager::createFolder(folder); !created) {
        platform::log("Error: %@", created.error().description());
        return;
    }
    if (auto excluded = platform::BackupExclusion::exclude(folder); !excluded)
        platform::log("Error: %@", excluded.error().description());
}

std::optional<platform::ValueDictionary> DJProcessingDataManager::readProcessingResultForTrack(const QBTrack& track)
{
    const auto path = analyzeFilePathForTrack(track, false);
    if (!path)
        return std::nullopt;
    // Reading needs the lock too, because readLocked may change the file's date or move an older
    // file.
    std::lock_guard guard(lockForPath(*path));
    return readLocked(track, *path);
}

bool DJProcessingDataManager::writeProcessingResult(const platform::ValueDictionary& result, const QBTrack& track)
{
    const auto path = analyzeFilePathForTrack(track, true);
    if (!path) {
        platform::log("Error: unable to save processing result to '%@' - %@", std::string(),
                      std::string("the track has no title ID"));
        return false;
    }
    std::lock_guard guard(lockForPath(*path));
    // Replaces the whole file: entries that only the stored one has are gone afterwards, where
    // saveProcessingResult would keep them.
    return writeFile(result, *path);
}

std::optional<platform::ValueDictionary> DJProcessingDataManager::checkForSavedProcessingResultForTrack(QBTrack* track)
{
    if (!track)
        return std::nullopt;
    auto stored = readProcessingResultForTrack(*track);
    if (!stored)
        return std::nullopt;
    platform::ValueDictionary result = DJProcessingUtils::convertSavedProcessingResult(std::move(*stored));
    // A worker hands the caching over without waiting: the main thread may be waiting for it,
    // or have stopped turning.
    if (platform::DispatchQueue::main().isCurrent()) {
        cacheDataForTrack(result, *track);
    } else {
        // The reference keeps the track alive until the main queue runs the block, which carries
        // its own copy of the result.
        platform::Ref<QBTrack> retained(track);
        platform::DispatchQueue::main().async([result, retained] { cacheDataForTrack(result, *retained); });
    }
    return result;
}

void DJProcessingDataManager::saveProcessingResult(const platform::ValueDictionary& result, QBTrack* track)
{
    if (!track)
        return;
    const auto path = analyzeFilePathForTrack(*track, true);
    if (!path) {
        platform::log("Error: unable to save processing result to '%@' - %@", std::string(),
                      std::string("the track has no title ID"));
        return;
    }
    {
        std::lock_guard guard(lockForPath(*path));
        auto stored = readLocked(*track, *path);
        // The stored entries are unpacked first because `result` is in memory form; the conversion
        // for saving then treats old and new entries alike.
        platform::ValueDictionary merged =
            stored ? DJProcessingUtils::convertSavedProcessingResult(std::move(*stored)) : platform::ValueDictionary();
        // Entries are replaced whole, not merged inside: with "beatGridInfo" and "keyInfo" stored
        // and a new "keyInfo", the beat grid stays and nothing of the old key entry does.
        for (const auto& [key, entry] : result)
            merged[key] = entry;
        writeFile(DJProcessingUtils::convertProcessingResultForSaving(std::move(merged), *track), *path);
    }
    // Queued even on the main thread and even when the write failed. Only the new entries go
    // along, so a tempo stored earlier is not announced again.
    platform::Ref<QBTrack> retained(track);
    platform::DispatchQueue::main().async([result, retained] { cacheDataForTrack(result, *retained); });
}

void DJProcessingDataManager::cacheDataForTrack(const platform::ValueDictionary& result, QBTrack& track)
{
    const auto entryValue = [&result](std::string_view entry, std::string_view key) {
        const auto found = result.find(entry);
        return found == result.end() ? platform::Value() : found->second[key];
    };
    const platform::Value bpm = entryValue("beatGridInfo", "bpm");
    if (bpm.isNumber())
        DJCachedDataLibrary::sharedCachedDataLibrary().setBpmForTrack(bpm.toFloat(), track);
    platform::Value key = entryValue("keyInfo", "keyIndex");
    if (key.isNumber()) {
        const platform::Value ownKey = track.objectForKey("Key");
        // The key the track itself carries wins over the analysed one unless it is -1: analysed 5
        // with an own key of 8 stores and posts 8, and with an own key of -1 it stays 5. Without
        // an analysed key the track's own is not looked at.
        if (ownKey.isNumber() && ownKey.toInt() != -1)
            key = ownKey.toInt();
        DJCachedDataLibrary::sharedCachedDataLibrary().setKeyForTrack(key.toInt(), track);
    }
    const platform::Value persistentID = track.persistentID();
    const auto userInfo = [&](const char* valueKey, const platform::Value& value) {
        platform::ValueDictionary info{{"track", platform::Value(&track)}, {valueKey, value}};
        if (!persistentID.isNoneOrNull())
            info["persistentID"] = persistentID;
        return info;
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both values have been handed to the library before the first notification goes out, so an
    // observer of the tempo does not run ahead of the key.
    if (bpm.isNumber())
        center.post("DJBPMAddedToCachedDataNotification", &track, userInfo("bpmNum", bpm));
    if (key.isNumber())
        center.post("DJKeyAddedToCachedDataNotification", &track, userInfo("keyNum", key));
}
