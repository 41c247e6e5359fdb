/*
 * Keeps a snapshot of the music index in memory and brings the index up to date with the folders.
 * `start` opens the index writer and starts one thread, which loads the snapshot, watches the
 * folders and then scans whenever a scan is due. `_lock` guards the flags and the snapshot
 * pointer, and `_wake` signals their changes to the thread and to waiting callers. A scan queues
 * its changes at the writer, waits until they are stored and then swaps in a new snapshot.
 * Searches go to the index file directly. `stop` undoes all this in a fixed order.
 */
#include "Platform/Media/MediaLibrary.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/FolderTreeWatcher.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/Media/MusicLibraryIndex.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"
#include "Platform/Media/MusicLibraryScanner.h"

#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace platform {
namespace {

// The holder is never destroyed: pool threads still running as the process exits may ask
// for the library after the exit handlers ran. From then on they get none.
struct DefaultLibrary {
    std::mutex lock;
    Ref<MediaLibrary> library;
    // Set once at exit; from then on `defaultMediaLibrary` makes no new library.
    bool ended = false;
};

// Ends the process's library at exit, so that its index writer stores the changes still queued.
struct EndAtExit {
    DefaultLibrary& holder;
    ~EndAtExit()
    {
        // Declared before the guard because locals are destroyed in reverse order: the lock is
        // released first, then the library.
        Ref<MediaLibrary> last;  // released outside the lock: its end joins a thread
        const std::lock_guard<std::mutex> held(holder.lock);
        holder.ended = true;
        last = std::exchange(holder.library, nullptr);
    }
};

// The holder is leaked on purpose, while `endAtExit` is a true static whose destructor runs at
// exit. Only the library ends, not the mutex that late callers still lock.
DefaultLibrary& defaultLibrary()
{
    static DefaultLibrary* const holder = new DefaultLibrary;
    static const EndAtExit endAtExit{*holder};
    return *holder;
}

// The libraries whose scanning thread runs. Never destroyed, like the default's holder.
struct RunningLibraries {
    std::mutex lock;
    std::vector<MediaLibrary*> libraries;
    // Shares the lock with the list, so `start` either registers its library before the exit
    // handler runs or sees this flag.
    bool exited = false;
};

RunningLibraries& runningLibraries()
{
    static RunningLibraries* const running = new RunningLibraries;
    return *running;
}

// At exit, stops the scanning of every library still alive (one that something kept, or that
// is leaked): a scan that went on would read tags with the statics of the readers it uses
// destroyed behind it. Made before the first scanning thread starts, so it runs before the
// exit destroys anything made later.
struct StopScanningAtExit {
    ~StopScanningAtExit()
    {
        RunningLibraries& running = runningLibraries();
        // Held while the libraries stop: a library's destructor needs this lock to leave the list,
        // so no pointer here can dangle. `stop` must therefore never take this lock itself.
        const std::lock_guard<std::mutex> held(running.lock);
        running.exited = true;
        for (MediaLibrary* library : running.libraries) library->stop();
        running.libraries.clear();
    }
};

}  // namespace

const ClassInfo& MediaLibrary::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaLibrary>("MediaLibrary", Object::staticClassInfo());
    return info;
}

MediaLibrary::Configuration MediaLibrary::defaultConfiguration()
{
    Configuration configuration;
    configuration.musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation).toStdString();
    configuration.documentsFolder = ApplicationContainer::documentsFolder();
    configuration.indexPath = MusicLibraryIndex::defaultPath();
    return configuration;
}

// The library is made and started under the holder's lock, so callers arriving together get the
// same one. If the start fails, the library is kept and has empty contents. Once the process is
// exiting, the result is null unless a library was set since.
Ref<MediaLibrary> MediaLibrary::defaultMediaLibrary()
{
    DefaultLibrary& holder = defaultLibrary();
    const std::lock_guard<std::mutex> held(holder.lock);
    if (!holder.library && !holder.ended) {
        holder.library = make<MediaLibrary>(defaultConfiguration());
        if (VoidResult started = holder.library->start(); !started)
            log("Error: the music library cannot start: %s", started.error().description().c_str());
    }
    return holder.library;
}

// The new library is not started here; that is up to the caller.
void MediaLibrary::setDefaultMediaLibrary(Ref<MediaLibrary> library)
{
    DefaultLibrary& holder = defaultLibrary();
    Ref<MediaLibrary> previous;  // released outside the lock: its end joins a thread
    const std::lock_guard<std::mutex> held(holder.lock);
    previous = std::exchange(holder.library, std::move(library));
}

// Looks at the holder directly rather than through `defaultMediaLibrary`, which would start a
// library and its scan just to answer this question. The folder is copied under the lock, and the
// file system is asked after it is released.
MediaLibrary::AuthorizationStatus MediaLibrary::authorizationStatus()
{
    std::string folder;
    {
        DefaultLibrary& holder = defaultLibrary();
        const std::lock_guard<std::mutex> held(holder.lock);
        if (holder.library) folder = holder.library->configuration().musicFolder;
        else folder = defaultConfiguration().musicFolder;
    }
    if (folder.empty()) return AuthorizationStatus::notDetermined;
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return AuthorizationStatus::denied;
    // Reading a folder's list needs R_OK, reaching the files in it needs X_OK.
    return ::access(folder.c_str(), R_OK | X_OK) == 0 ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

// On Linux desktops this file tells where the user's folders, such as the music folder, lie.
std::string MediaLibrary::userDirectoriesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/user-dirs.dirs";
}

MediaLibrary::MediaLibrary(Configuration configuration) : _configuration(std::move(configuration)), _progress(make<Progress>(0)) {}

MediaLibrary::~MediaLibrary()
{
    {
        // Leaving the list comes first: if the exit handler is stopping this library right now,
        // the destructor waits here until it is done.
        RunningLibraries& running = runningLibraries();
        const std::lock_guard<std::mutex> held(running.lock);
        std::erase(running.libraries, this);
    }
    stop();
}

// May run more than once, at exit and again in the destructor: `_stopLock` lets one caller through
// at a time, and a later one finds the thread, watchers and writer already gone.
void MediaLibrary::stop()
{
    const std::lock_guard<std::mutex> stopping(_stopLock);
    {
        // Set under the lock so that a waiter cannot test the flag, miss the wake-up and then
        // sleep on.
        const std::lock_guard<std::mutex> held(_lock);
        _stopping = true;
    }
    // The scanner is given this flag, so a scan under way can end early.
    _cancelled.store(true, std::memory_order_release);
    _wake.notify_all();
    // The thread may wait for the index's complete check, which takes seconds at a large index.
    if (_writer) _writer->skipCheck();
    // The thread goes first, because it uses both the watchers and the writer.
    _thread.reset();
    _watchers.clear();
    // What the scan queued is written before the writer's thread ends.
    _writer.reset();
}

// A second call returns success at once without doing anything. The first scan is due immediately,
// though the thread loads the existing index before it.
VoidResult MediaLibrary::start()
{
    {
        const std::lock_guard<std::mutex> held(_lock);
        if (_started) return {};
        _started = true;
        _scanWanted = true;
        _scanDue = std::chrono::steady_clock::now();
    }
    Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(_configuration.indexPath);
    if (!writer) {
        const std::lock_guard<std::mutex> held(_lock);
        // Empty contents marked as loaded, with no scan wanted, let `contents` and `waitUntilIdle`
        // return instead of waiting for a thread that will never run.
        _contents = std::make_shared<MediaLibraryContents>();
        _loaded = true;
        _scanWanted = false;
        _wake.notify_all();
        return writer.error();
    }
    _writer = std::move(*writer);
    static const StopScanningAtExit stopScanningAtExit;
    RunningLibraries& running = runningLibraries();
    const std::lock_guard<std::mutex> held(running.lock);
    if (running.exited) {
        // The process is ending: the index stays as it is.
        stop();
        return {};
    }
    // Registered and started under one hold of the lock, so the exit handler cannot miss a library
    // whose thread runs.
    running.libraries.push_back(this);
    _thread = std::make_unique<Thread>("MediaLibrary", [this] { run(); });
    return {};
}

void MediaLibrary::beginGeneratingLibraryChangeNotifications() { _generating.fetch_add(1, std::memory_order_acq_rel); }

void MediaLibrary::endGeneratingLibraryChangeNotifications()
{
    // Requests are counted, and an end without a matching begin must not take the count below 0.
    // If two threads end at a count of 1, one makes it 0; the other's exchange fails, reloads 0
    // and leaves the loop.
    int count = _generating.load(std::memory_order_acquire);
    while (count > 0 && !_generating.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
    }
}

// Blocks until the first load is done or the library stops. Null when it was not started, or
// stopped before loading. A later reload swaps the pointer and leaves the snapshot a caller holds
// unchanged.
std::shared_ptr<const MediaLibraryContents> MediaLibrary::contents()
{
    std::unique_lock<std::mutex> held(_lock);
    if (!_started) return nullptr;
    _wake.wait(held, [this] { return _loaded || _stopping; });
    return _contents;
}

// Opens a reader of its own for each call and does not wait for the snapshot. Paths are filtered
// after the limit was applied, so fewer than `limit` records can come back even if more match.
Result<std::vector<MusicLibraryRecord>> MediaLibrary::search(std::string_view text, const std::vector<MusicLibraryRoot>& roots, std::size_t limit)
{
    Result<MusicLibraryIndexReader> reader = MusicLibraryIndexReader::open(_configuration.indexPath);
    if (!reader) return reader.error();
    Result<std::vector<MusicLibraryRecord>> records = reader->search(text, roots, limit);
    if (records) leaveOutPathsOutsideFolders(*records);
    return records;
}

Result<std::vector<MusicLibraryRecord>> MediaLibrary::searchInFolders(std::string_view text, const std::vector<std::string>& folders,
                                                                      std::size_t limit)
{
    // Both the roots and the given folders are resolved, so a folder reached through a link still
    // matches its root. A path that cannot be resolved is compared as it stands.
    const auto resolved = [](const std::string& path) {
        Result<std::string> real = FileManager::resolvingSymbolicLinks(path);
        return real ? *real : path;
    };
    const std::pair<MusicLibraryRoot, std::string> roots[] = {{MusicLibraryRoot::music, resolved(_configuration.musicFolder)},
                                                              {MusicLibraryRoot::documents, resolved(_configuration.documentsFolder)}};
    std::vector<MusicLibraryIndexReader::SearchScope> scopes;
    for (const std::string& folder : folders) {
        const std::string path = resolved(folder);
        for (const auto& [root, rootPath] : roots) {
            // With the root "/m/Music", the folder "/m/Music/Jazz" becomes the scope "Jazz". The
            // added slash keeps "/m/Musical" from matching. If one root lies inside the other, a
            // folder can yield a scope in each.
            if (path == rootPath) scopes.push_back({root, {}});
            else if (path.starts_with(rootPath + '/')) scopes.push_back({root, path.substr(rootPath.size() + 1)});
        }
    }
    // Folders outside both roots leave nothing to search, which is an empty result and not an
    // error.
    if (scopes.empty()) return std::vector<MusicLibraryRecord>();
    Result<MusicLibraryIndexReader> reader = MusicLibraryIndexReader::open(_configuration.indexPath);
    if (!reader) return reader.error();
    Result<std::vector<MusicLibraryRecord>> records = reader->search(text, scopes, limit);
    if (records) leaveOutPathsOutsideFolders(*records);
    if (records)
        std::sort(records->begin(), records->end(), [](const MusicLibraryRecord& a, const MusicLibraryRecord& b) {
            return std::tie(a.root, a.relativePath) < std::tie(b.root, b.relativePath);
        });
    return records;
}

// Merely joins the parts, so the relative path must have passed `staysInsideFolder` for the result
// to lie under the folder.
std::string MediaLibrary::absolutePath(const MusicLibraryRecord& record) const
{
    const std::string& folder = record.root == MusicLibraryRoot::music ? _configuration.musicFolder : _configuration.documentsFolder;
    return folder + "/" + record.relativePath;
}

void MediaLibrary::leaveOutPathsOutsideFolders(std::vector<MusicLibraryRecord>& records)
{
    const auto outside = std::find_if(records.begin(), records.end(), [](const MusicLibraryRecord& record) { return !staysInsideFolder(record.relativePath); });
    if (outside == records.end()) return;
    log("Warning: paths of the music index that lie outside their folder are left out of the search (the first: '%@')", outside->relativePath);
    std::erase_if(records, [](const MusicLibraryRecord& record) { return !staysInsideFolder(record.relativePath); });
}

// Judges the text alone and follows no links. Each component between slashes is tested whole:
// "../x", "a//b" and "/a" are refused, while "a/..b" passes.
bool MediaLibrary::staysInsideFolder(std::string_view relativePath)
{
    if (relativePath.empty() || relativePath.front() == '/') return false;
    // The `<=` lets the loop see the empty component after a trailing slash: for "a/" it runs once
    // more at start 2 and refuses the path.
    for (std::size_t start = 0; start <= relativePath.size();) {
        const std::size_t end = std::min(relativePath.find('/', start), relativePath.size());
        const std::string_view component = relativePath.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

void MediaLibrary::rescan() { requestScan(false); }

// Each call sets the due time anew. With `settle`, a burst of folder changes keeps pushing it
// back, so the burst ends in one scan after a quiet `settleDelay`; without it the scan is due at
// once.
void MediaLibrary::requestScan(bool settle)
{
    {
        const std::lock_guard<std::mutex> held(_lock);
        _scanWanted = true;
        _scanDue = std::chrono::steady_clock::now() + (settle ? _configuration.settleDelay : std::chrono::milliseconds(0));
    }
    _wake.notify_all();
}

void MediaLibrary::waitUntilIdle()
{
    std::unique_lock<std::mutex> held(_lock);
    if (!_started) return;
    // No gap looks idle between a request and its scan, because `run` clears `_scanWanted` and
    // sets `_scanning` under one hold of the lock.
    _wake.wait(held, [this] { return _stopping || (_loaded && !_scanWanted && !_scanning); });
}

void MediaLibrary::run()
{
    reloadContents();
    // Watching begins before the first scan, so a change made during that scan asks for another
    // one.
    watchFolders();
    // The scan must compare the folders with the index it writes to: a damaged one was replaced.
    if (_writer->waitUntilChecked()) reloadContents();
    MusicLibraryScanner scanner(_configuration.indexPath, *_writer);
    for (;;) {
        {
            std::unique_lock<std::mutex> held(_lock);
            for (;;) {
                if (_stopping) return;
                const auto now = std::chrono::steady_clock::now();
                if (_scanWanted && now >= _scanDue) break;
                if (_scanWanted) {
                    // Wakes at the due time or at any notification, then tests everything again,
                    // since the due time may have moved meanwhile.
                    _wake.wait_until(held, _scanDue);
                    continue;
                }
                bool complete = true;
                for (const auto& watcher : _watchers) complete = complete && watcher->isComplete();
                if (!complete) {
                    // Where a watcher does not cover its whole folder tree, changes can go
                    // unnoticed, so a scan is made after `rescanInterval` even if nobody asked.
                    if (!_wake.wait_for(held, _configuration.rescanInterval, [this] { return _stopping || _scanWanted; })) _scanWanted = true;
                    continue;
                }
                _wake.wait(held, [this] { return _stopping || _scanWanted; });
            }
            // Cleared before the scan and not after it: a request that arrives during the scan
            // sets it again and leads to another round.
            _scanWanted = false;
            _scanning = true;
        }
        // Runs without `_lock`, so callers can fetch contents and request scans meanwhile.
        scanAll(scanner);
        {
            const std::lock_guard<std::mutex> held(_lock);
            _scanning = false;
        }
        _wake.notify_all();
    }
}

void MediaLibrary::watchFolders()
{
    // A weak reference, so that the callback does not keep the library alive; a change reported
    // after its end does nothing.
    const Weak<MediaLibrary> weak(this);
    for (const std::string& folder : {_configuration.musicFolder, _configuration.documentsFolder}) {
        if (folder.empty()) continue;
        Result<std::unique_ptr<FolderTreeWatcher>> watcher = FolderTreeWatcher::watch(folder, [weak] {
            if (const Ref<MediaLibrary> library = weak.lock()) library->requestScan(true);
        });
        // `_watchers` has no lock: only the library's thread uses it, and `stop` clears it after
        // that thread has ended.
        if (watcher) _watchers.push_back(std::move(*watcher));
    }
}

void MediaLibrary::scanAll(MusicLibraryScanner& scanner)
{
    const Weak<MediaLibrary> weak(this);
    // Posts on the main queue, and only if the library still lives by then. The name is captured
    // as a view, so its text must outlive the queued block.
    const auto announce = [weak](std::string_view name) {
        DispatchQueue::main().async([weak, name] {
            if (const Ref<MediaLibrary> library = weak.lock()) NotificationCenter::defaultCenter().post(name, library.get());
        });
    };
    _indexing.store(true, std::memory_order_release);
    announce(kDidStartIndexingNotification);
    bool changed = false;
    const MusicLibraryScanner::Root roots[] = {{MusicLibraryRoot::music, _configuration.musicFolder},
                                               {MusicLibraryRoot::documents, _configuration.documentsFolder}};
    for (const MusicLibraryScanner::Root& root : roots) {
        if (root.folder.empty()) continue;
        // The progress covers one root at a time and starts again at 0 for the second.
        _progress->setCompletedUnitCount(0);
        Result<MusicLibraryScanner::Summary> summary = scanner.scan(root, _cancelled, [this](std::size_t done, std::size_t total) {
            _progress->setTotalUnitCount(static_cast<std::int64_t>(total));
            _progress->setCompletedUnitCount(static_cast<std::int64_t>(done));
        });
        if (!summary) {
            log("Error: scanning %s failed: %s", root.folder.c_str(), summary.error().description().c_str());
            // A root that fails does not keep the other from being scanned.
            continue;
        }
        changed = changed || summary->written || summary->removed || summary->playlists;
    }
    // The scan only queues its changes. The reload reads the index through connections of its own
    // and would miss whatever is not yet written.
    _writer->waitUntilWritten();
    // Comes before the change notification, so that observers who then ask for the contents get
    // the new ones.
    if (changed) reloadContents();
    // Only changes made while someone asked for them are told, and only while they still ask.
    if (changed && isGeneratingLibraryChangeNotifications()) {
        DispatchQueue::main().async([weak] {
            const Ref<MediaLibrary> library = weak.lock();
            if (library && library->isGeneratingLibraryChangeNotifications())
                NotificationCenter::defaultCenter().post(kDidChangeNotification, library.get());
        });
    }
    _indexing.store(false, std::memory_order_release);
    announce(kDidFinishIndexingNotification);
}

// Builds a whole new snapshot without holding `_lock` and swaps it in at the end, so readers are
// held up only for the swap. Only records under the music root become items; those under the
// documents root are found by searching.
void MediaLibrary::reloadContents()
{
    auto contents = std::make_shared<MediaLibraryContents>();
    // Making the items is most of a start at a large library: the table's two halves are read
    // at once, each on a connection of its own, and put together in the table's order.
    // Paths outside the folder an index names are left out; the first of them is told.
    std::atomic<std::size_t> outside{0};
    std::mutex firstOutsideLock;
    std::string firstOutside;
    // Runs on two threads at once, each filling its own array. They share only the counter and the
    // first outside path.
    const auto readPart = [&](MusicLibraryIndexReader::Part part, MediaItemArray& items) -> VoidResult {
        Result<MusicLibraryIndexReader> reader = MusicLibraryIndexReader::open(_configuration.indexPath);
        if (!reader) return reader.error();
        return reader->eachRecord(
            MusicLibraryRoot::music,
            [&](MusicLibraryRecord&& record) {
                if (!staysInsideFolder(record.relativePath)) {
                    // `fetch_add` returns the count before the addition, so exactly one record
                    // sees 0 and is the one named in the log.
                    if (outside.fetch_add(1) == 0) {
                        const std::lock_guard<std::mutex> held(firstOutsideLock);
                        firstOutside = record.relativePath;
                    }
                    return;
                }
                // Computed before the call below, because the record is moved from there and the
                // order in which arguments are evaluated is not fixed.
                std::string path = absolutePath(record);
                items.push_back(make<MediaItem>(std::move(record), std::move(path)));
            },
            part);
    };
    MediaItemArray upper;
    VoidResult upperRead;
    VoidResult read;
    {
        // The helper ends with this scope; `upper` and `upperRead` must not be touched before
        // that.
        const Thread helper("MediaLibraryReader", [&] { upperRead = readPart(MusicLibraryIndexReader::Part::upper, upper); });
        read = readPart(MusicLibraryIndexReader::Part::lower, contents->items);
    }
    // If both halves fail, the lower half's error is the one reported.
    if (read && !upperRead) read = upperRead;
    if (const std::size_t left = outside.load(); left > 0)
        log("Warning: %d paths of the music index lie outside their folder and are left out (the first: '%@')", static_cast<std::int64_t>(left),
            firstOutside);
    Result<MusicLibraryIndexReader> reader = MusicLibraryIndexReader::open(_configuration.indexPath);
    if (read && !reader) read = reader.error();
    if (read) contents->items.insert(contents->items.end(), std::make_move_iterator(upper.begin()), std::make_move_iterator(upper.end()));
    if (!read) {
        log("Error: the music library cannot be read: %s", read.error().description().c_str());
        // A failed read replaces the earlier contents with empty ones, half-read items included,
        // and still counts as loaded, so waiting callers go on.
        contents = std::make_shared<MediaLibraryContents>();
    } else {
        // Sized once: growing it row by row rehashes every item again at each step.
        contents->itemsByID.reserve(contents->items.size());
        // `emplace` keeps the first item if an identifier occurs twice.
        for (const Ref<MediaItem>& item : contents->items) contents->itemsByID.emplace(item->persistentID(), item);
        // If the playlists cannot be read, the items are still published, with no playlists.
        if (Result<std::vector<MusicLibraryIndexReader::Playlist>> playlists = reader->playlists()) {
            for (const MusicLibraryIndexReader::Playlist& playlist : *playlists) {
                MediaItemArray entries;
                for (const std::uint64_t id : playlist.items)
                    if (const auto found = contents->itemsByID.find(id); found != contents->itemsByID.end()) entries.push_back(found->second);
                contents->playlists.push_back(make<MediaPlaylist>(playlist.persistentID, playlist.name, std::move(entries)));
            }
        }
    }
    {
        const std::lock_guard<std::mutex> held(_lock);
        // Callers that hold the old snapshot keep it alive until they let go of it.
        _contents = std::move(contents);
        _loaded = true;
    }
    _wake.notify_all();
}

}  // namespace platform
