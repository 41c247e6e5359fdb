#pragma once
#include "Classes/tracks/QBAVAssetExporterDelegate.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <string>
#include <string_view>

class QBTrack;

/// Copies a music-library track's sound, still encoded, into a file of the caches folder's
/// "Tracks", named after the track's persistent ID (made safe as a file name), and points the
/// track's URL at it. A file exported earlier in the run is reused; of the run's exports only
/// the newest four stay, and the first export of a run clears what earlier runs left. A picture
/// track stays behind. The result reaches the delegate on the main thread. Started on the main
/// thread; the copy runs on a worker.
class QBAVAssetExporter : public platform::Object {
    QB_OBJECT(QBAVAssetExporter)
public:
    static inline const std::string kErrorDomain = "QBAVAssetExporterErrorDomain";
    static constexpr std::int64_t kAssetNotAvailableError = 1;
    static constexpr std::int64_t kTrackNotAvailableError = 2;
    static constexpr std::int64_t kUnknownPathExtensionError = 3;
    static inline const std::string kCacheFolderName = "Tracks";
    /// Exports of the run that stay besides the one being made.
    static constexpr std::size_t kKeptExports = 3;

    /// A file type: the container FFmpeg writes and the file name's extension.
    struct FileType {
        std::string container;
        std::string extension;
        friend bool operator==(const FileType&, const FileType&) = default;
    };

    explicit QBAVAssetExporter(platform::Ref<QBTrack> track);
    ~QBAVAssetExporter() override;

    const platform::Ref<QBTrack>& track() const noexcept { return _track; }
    void setDelegate(platform::WeakInterface<QBAVAssetExporterDelegate> delegate) { _delegate = std::move(delegate); }
    const platform::Value& userInfo() const noexcept { return _userInfo; }
    void setUserInfo(platform::Value userInfo) { _userInfo = std::move(userInfo); }
    bool cancellable() const noexcept { return false; }
    /// Does nothing: an export runs to its end.
    bool cancel() { return false; }

    /// Begins the export; the delegate hears of its end later.
    void start();

    /// "Library/Caches/Tracks" of the container.
    static std::string cacheFolder();
    /// A persistent ID as a file name: separators and control characters become "_", leading
    /// dots go, and what is left empty, "." or ".." becomes "track".
    static std::string safeFileName(std::string_view persistentID);
    /// The file type of a file with this extension (lower-cased), none for an unknown one.
    static FileType fileTypeForExtension(std::string_view extension);
    /// The exports kept from this run, oldest first. Main thread.
    static const std::vector<std::string>& recentExports();
    /// Forgets the run's exports, so the next export clears the folder as a run's first does
    /// (tests that start over in a container of their own).
    static void forgetRecentExports();

private:
    struct Inspection;
    void inspected(const Inspection& inspection);
    void doExport(const FileType& type);
    void exportFinished(const std::string& fileName);
    void exportFailedWithError(const std::optional<platform::Error>& error);
    void exportFailedWithErrorCode(std::int64_t code, const std::string& parameter = {});

    platform::Ref<QBTrack> _track;
    platform::WeakInterface<QBAVAssetExporterDelegate> _delegate;
    platform::Value _userInfo;
};
