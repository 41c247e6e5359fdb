#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QBTrack;

/// The per-track analysis store: one binary property list per track under "Metadata" in the
/// data folder, in a two-digit bucket folder, named by the track's title ID hash (files under
/// the track's older identifiers are moved to that name). Saves of one track are serialised
/// (read, merge, write), so results that arrive together all survive; every file is written
/// atomically. Reads and saves copy the track's tempo and key into the cached-data library on
/// the main thread. Class operations only; any thread but the render thread.
class DJProcessingDataManager {
public:
    DJProcessingDataManager() = delete;

    static constexpr std::string_view kFileExtension = "quibMetadata";
    /// The largest analysis file that is read, in bytes: several times that of an hour-long track.
    static constexpr std::uint64_t kMaximumFileBytes = 8u << 20;

    /// "00" to "99": the CRC-32 of the identifier's ASCII bytes modulo 100.
    static std::string analyzeSubfolderNameForTrackID(std::string_view trackID);
    /// The "Metadata" folder.
    static std::string analyzeFolderPath();
    /// The file of the track's title ID hash; none without one.
    static std::optional<std::string> analyzeFilePathForTrack(const QBTrack& track, bool creatingSubfolder);
    /// The file of `trackID`; none for an identifier that is not a safe file name.
    static std::optional<std::string> analyzeFilePathForTrackWithTrackID(std::string_view trackID, bool creatingSubfolder);
    /// Creates "Metadata" and marks it excluded from backup.
    static void createAnalyzeFolderIfItDoesNotExist();

    /// The stored dictionary (packed form), or none; touches the file's date and moves a file
    /// found under an older identifier to the current name.
    static std::optional<platform::ValueDictionary> readProcessingResultForTrack(const QBTrack& track);
    /// Writes a dictionary already converted for saving; false on failure (logged).
    static bool writeProcessingResult(const platform::ValueDictionary& result, const QBTrack& track);
    /// The stored results ready for use, or none; caches the track's tempo and key, at once on
    /// the main thread and from any other thread soon after on the main thread, never waiting.
    static std::optional<platform::ValueDictionary> checkForSavedProcessingResultForTrack(QBTrack* track);
    /// Merges `result` (memory form) into the stored results and writes them; each new entry
    /// replaces the stored one of its key.
    static void saveProcessingResult(const platform::ValueDictionary& result, QBTrack* track);
    /// Main thread: gives the tempo and key of `result` to the cached-data library and posts
    /// "DJBPMAddedToCachedDataNotification" and "DJKeyAddedToCachedDataNotification".
    static void cacheDataForTrack(const platform::ValueDictionary& result, QBTrack& track);
};
