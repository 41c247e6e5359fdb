#include "Platform/Foundation/FileWatcher.h"

#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/RunLoop.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace platform {

struct FileWatcher::State {
    std::mutex lock;  // guards name
    int folderWatch = -1;
    std::string folder;
    std::string name;
    Handlers handlers;
    std::string path()
    {
        const std::lock_guard guard(lock);
        return paths::join(folder, name);
    }
};

namespace {

constexpr const char* kDomain = "FileWatcher";
constexpr std::uint32_t kFolderEvents = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

/// The process's one inotify instance and the watchers of each watched folder.
class Hub {
public:
    static Hub& shared()
    {
        static Hub* hub = new Hub;  // lives for the process: the run loop keeps its source
        return *hub;
    }

    Result<int> add(const std::shared_ptr<FileWatcher::State>& state)
    {
        const std::lock_guard guard(_lock);
        if (_fd < 0) return Error(kDomain, _openError, std::string("cannot watch files: ") + std::strerror(_openError));
        const int watch = ::inotify_add_watch(_fd, state->folder.c_str(), kFolderEvents | IN_ONLYDIR);
        if (watch < 0) {
            const int error = errno;
            return Error(kDomain, error, "cannot watch '" + state->folder + "': " + std::strerror(error));
        }
        _watchers[watch].push_back(state);
        return watch;
    }

    void remove(const FileWatcher::State* state)
    {
        const std::lock_guard guard(_lock);
        const auto found = _watchers.find(state->folderWatch);
        if (found == _watchers.end()) return;
        std::erase_if(found->second, [&](const std::weak_ptr<FileWatcher::State>& weak) {
            const auto strong = weak.lock();
            return !strong || strong.get() == state;
        });
        if (found->second.empty()) {
            ::inotify_rm_watch(_fd, found->first);
            _watchers.erase(found);
        }
    }

private:
    Hub() : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (_fd < 0) {
            _openError = errno;
            return;
        }
        _source = RunLoop::main().addReadSource(_fd, [this] { drain(); });
    }

    struct Event {
        int watch;
        std::uint32_t mask;
        std::uint32_t cookie;
        std::string name;
    };

    /// Reads every queued event, then tells the watchers; a move out of the folder (no
    /// matching arrival in the same batch) is a deletion. Main thread.
    void drain()
    {
        std::vector<Event> events;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t count = ::read(_fd, buffer, sizeof buffer);
            if (count <= 0) break;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                events.push_back({event->wd, event->mask, event->cookie, event->len ? std::string(event->name) : std::string()});
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        for (std::size_t i = 0; i < events.size(); ++i) {
            const Event& event = events[i];
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                for (const auto& state : watchersOf(event.watch)) notifyDeleted(*state);
                continue;
            }
            if (event.mask & IN_IGNORED) {
                // The kernel dropped the watch and may hand its number to another folder.
                const std::lock_guard guard(_lock);
                _watchers.erase(event.watch);
                continue;
            }
            if (!(event.mask & (IN_DELETE | IN_MOVED_FROM))) continue;
            const Event* arrival = nullptr;
            if (event.mask & IN_MOVED_FROM)
                for (std::size_t j = i + 1; j < events.size() && !arrival; ++j)
                    if ((events[j].mask & IN_MOVED_TO) && events[j].cookie == event.cookie && events[j].watch == event.watch)
                        arrival = &events[j];
            for (const auto& state : watchersOf(event.watch)) {
                {
                    const std::lock_guard guard(state->lock);
                    if (state->name != event.name) continue;
                    if (arrival) state->name = arrival->name;
                }
                if (arrival) {
                    if (state->handlers.moved) state->handlers.moved(state->path());
                } else {
                    notifyDeleted(*state);
                }
            }
        }
    }

    static void notifyDeleted(FileWatcher::State& state)
    {
        if (state.handlers.deleted) state.handlers.deleted();
    }

    std::vector<std::shared_ptr<FileWatcher::State>> watchersOf(int watch)
    {
        std::vector<std::shared_ptr<FileWatcher::State>> alive;
        const std::lock_guard guard(_lock);
        const auto found = _watchers.find(watch);
        if (found == _watchers.end()) return alive;
        for (const auto& weak : found->second)
            if (auto strong = weak.lock()) alive.push_back(std::move(strong));
        return alive;
    }

    std::mutex _lock;
    int _fd;
    int _openError = 0;
    std::shared_ptr<FileDescriptorSource> _source;
    std::map<int, std::vector<std::weak_ptr<FileWatcher::State>>> _watchers;
};

}  // namespace

Result<std::unique_ptr<FileWatcher>> FileWatcher::watch(const std::string& path, Handlers handlers)
{
    auto state = std::make_shared<State>();
    state->folder = paths::deletingLastComponent(path);
    state->name = paths::lastComponent(path);
    state->handlers = std::move(handlers);
    const Result<int> watch = Hub::shared().add(state);
    if (!watch) return watch.error();
    state->folderWatch = *watch;
    return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(state)));
}

FileWatcher::FileWatcher(std::shared_ptr<State> state) : _state(std::move(state)) {}

FileWatcher::~FileWatcher() { Hub::shared().remove(_state.get()); }

std::string FileWatcher::path() const { return _state->path(); }

}  // namespace platform
