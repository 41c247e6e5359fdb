#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Progress.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MusicLibraryRecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class FolderTreeWatcher;
class MediaPlaylist;
class MusicLibraryIndexWriter;
class MusicLibraryScanner;
class Thread;

/// What the music library holds at one moment: its items and playlists. Immutable; any thread.
struct PLATFORM_API MediaLibraryContents {
    MediaItemArray items;
    std::vector<Ref<MediaPlaylist>> playlists;
    std::unordered_map<std::uint64_t, Ref<MediaItem>> itemsByID;
};

/// The music library: the audio and video files under the user's music folder (the XDG music
/// directory), kept in an index (MusicLibraryIndex) that also covers the program's documents
/// folder for the file search. A start shows what the index holds, then scans both folders on
/// a thread of its own and follows them through inotify (periodic scans when the system allows
/// no more watches). After each change that reached the index it posts
/// `kDidChangeNotification` on the main thread, but only between
/// beginGeneratingLibraryChangeNotifications() and the matching end. Scans are announced by
/// the start and finish notifications and followed by `indexingProgress`. Counted; any thread
/// but the render thread.
class PLATFORM_API MediaLibrary final : public Object {
    QB_OBJECT(MediaLibrary)
public:
    static constexpr std::string_view kDidChangeNotification = "MediaLibraryDidChangeNotification";
    static constexpr std::string_view kDidStartIndexingNotification = "MediaLibraryDidStartIndexingNotification";
    static constexpr std::string_view kDidFinishIndexingNotification = "MediaLibraryDidFinishIndexingNotification";

    struct Configuration {
        std::string musicFolder;
        std::string documentsFolder;
        std::string indexPath;
        /// How long the folders must be quiet after a change before a scan reads them.
        std::chrono::milliseconds settleDelay{150};
        /// How often folders that could not all be watched are scanned again.
        std::chrono::milliseconds rescanInterval{30000};
    };
    /// The XDG music folder, the container's documents folder and the default index path,
    /// read now.
    static Configuration defaultConfiguration();
    /// The process's library, made and started on first use from the default configuration; null
    /// once the process has begun to exit.
    static Ref<MediaLibrary> defaultMediaLibrary();
    /// Replaces the process's library (tests); null makes the next use build a new default one.
    static void setDefaultMediaLibrary(Ref<MediaLibrary> library);

    /// Whether the program may read the music library.
    enum class AuthorizationStatus : std::int32_t { notDetermined = 0, denied = 1, restricted = 2, authorized = 3 };
    /// The music library is its folder: authorized when the folder that the process's library
    /// indexes (the default configuration's while none is made) is a folder the user can read
    /// and enter, denied when it is missing or cannot be read, not determined when no music
    /// folder is set at all. Reads the file system; makes no library.
    static AuthorizationStatus authorizationStatus();
    /// The file in which the desktop keeps the user's folders (the music folder among them):
    /// "user-dirs.dirs" in the XDG configuration folder.
    static std::string userDirectoriesFile();

    explicit MediaLibrary(Configuration configuration);
    /// Stops the scanning thread (finishing the scan in progress) and the watching.
    ~MediaLibrary() override;
    /// Stops scanning and watching for good: the scan in progress ends at its next file and
    /// what it queued is written. The library keeps what it holds. Done at exit for every
    /// library still alive. Any thread but the scanning one.
    void stop();

    /// Opens the index and starts the scanning thread; again: nothing. An error when no index
    /// can be made; the library is empty then.
    VoidResult start();

    void beginGeneratingLibraryChangeNotifications();
    void endGeneratingLibraryChangeNotifications();
    bool isGeneratingLibraryChangeNotifications() const noexcept { return _generating.load(std::memory_order_acquire) > 0; }

    /// What the library holds now; before the first load is done it waits for it. Null when
    /// the library never started, or stopped before its first load.
    std::shared_ptr<const MediaLibraryContents> contents();
    /// The records of `roots` whose text holds every word (see MusicLibraryIndexReader).
    Result<std::vector<MusicLibraryRecord>> search(std::string_view text, const std::vector<MusicLibraryRoot>& roots, std::size_t limit = 10000);
    /// The records below `folders` (absolute paths, links resolved) whose text holds every
    /// word, sorted by root and path. Folders outside both indexed folders hold none.
    Result<std::vector<MusicLibraryRecord>> searchInFolders(std::string_view text, const std::vector<std::string>& folders,
                                                            std::size_t limit = 10000);
    /// The absolute path of an indexed file.
    std::string absolutePath(const MusicLibraryRecord& record) const;
    /// Whether a path relative to an indexed folder stays inside it: not empty, not absolute,
    /// no "." or ".." component. The contents leave out, with one log line, the records of an
    /// index whose paths do not.
    static bool staysInsideFolder(std::string_view relativePath);
    const Configuration& configuration() const noexcept { return _configuration; }

    /// The current scan's files done of files found.
    Ref<Progress> indexingProgress() const { return _progress; }
    bool isIndexing() const noexcept { return _indexing.load(std::memory_order_acquire); }
    /// Asks for a scan of both folders.
    void rescan();
    /// Blocks until no scan is asked for or running and the index has everything (tests,
    /// benches and tools). Not on the main thread while a watcher's change is awaited.
    void waitUntilIdle();

private:
    /// Takes the records whose paths leave their folder out of a search's answer, with one line.
    static void leaveOutPathsOutsideFolders(std::vector<MusicLibraryRecord>& records);
    void run();
    void scanAll(MusicLibraryScanner& scanner);
    void reloadContents();
    void watchFolders();
    void requestScan(bool settle);

    Configuration _configuration;
    std::unique_ptr<MusicLibraryIndexWriter> _writer;
    std::unique_ptr<Thread> _thread;
    std::vector<std::unique_ptr<FolderTreeWatcher>> _watchers;  // scanning thread
    Ref<Progress> _progress;
    std::atomic<int> _generating{0};
    std::atomic<bool> _indexing{false};

    std::mutex _stopLock;  // one stop at a time: the exit's, an owner's, the end's
    std::mutex _lock;      // guards everything below
    std::condition_variable _wake;
    std::shared_ptr<const MediaLibraryContents> _contents;
    bool _started = false;
    bool _loaded = false;
    bool _stopping = false;
    bool _scanWanted = false;
    bool _scanning = false;
    std::chrono::steady_clock::time_point _scanDue;
    std::atomic<bool> _cancelled{false};
};

}  // namespace platform
