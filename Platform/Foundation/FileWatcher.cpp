/*
 * Follows one file by watching its folder: `watch` splits the path and registers the folder with
 * the shared hub, and each batch of events reaches `State::handle`. That compares events with the
 * file's current name, calls `deleted` or `moved`, and stores the new name after a rename, so
 * later batches are matched against it.
 */
#include "Platform/Foundation/FileWatcher.h"

#include "Platform/Foundation/InotifyHub.h"
#include "Platform/Foundation/PathUtilities.h"

#include <sys/inotify.h>

#include <mutex>

namespace platform {

struct FileWatcher::State {
    std::mutex lock;  // guards name
    InotifyHub::Token token = 0;
    // Set, like `handlers`, before the hub is given the callback and not changed afterwards; only
    // `name` changes.
    std::string folder;
    std::string name;
    Handlers handlers;
    std::string path()
    {
        const std::lock_guard guard(lock);
        return paths::join(folder, name);
    }

    void deleted()
    {
        if (handlers.deleted) handlers.deleted();
    }

    /// A move out of the folder (no matching arrival in the same batch) is a deletion. Main thread.
    void handle(const std::vector<InotifyHub::Event>& events)
    {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const InotifyHub::Event& event = events[i];
            // These concern the folder itself, so the file's path is lost with it and no name is
            // compared.
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                deleted();
                continue;
            }
            if (!(event.mask & (IN_DELETE | IN_MOVED_FROM))) continue;
            // Both halves of a rename share a cookie: "a" moved from and "b" moved to, both with
            // cookie 7, make "b" the new name.
            const InotifyHub::Event* arrival = nullptr;
            if (event.mask & IN_MOVED_FROM)
                for (std::size_t j = i + 1; j < events.size() && !arrival; ++j)
                    if ((events[j].mask & IN_MOVED_TO) && events[j].cookie == event.cookie) arrival = &events[j];
            {
                const std::lock_guard guard(lock);
                if (name != event.name) continue;
                if (arrival) name = arrival->name;
            }
            // The lock is released by now: `path()` takes it again, and a handler may call
            // `path()` too, which would deadlock on this non-recursive mutex.
            if (arrival) {
                if (handlers.moved) handlers.moved(path());
            } else {
                deleted();
            }
        }
    }
};

namespace {

// IN_MOVED_TO is asked for only to find a rename's other half; without it every rename would look
// like a deletion.
constexpr std::uint32_t kFolderEvents = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

Result<std::unique_ptr<FileWatcher>> FileWatcher::watch(const std::string& path, Handlers handlers)
{
    auto state = std::make_shared<State>();
    state->folder = paths::deletingLastComponent(path);
    state->name = paths::lastComponent(path);
    state->handlers = std::move(handlers);
    const Result<InotifyHub::Token> token =
        InotifyHub::shared().watch(state->folder, kFolderEvents, [weak = std::weak_ptr<State>(state)](const std::vector<InotifyHub::Event>& events) {
            // The strong pointer keeps the state alive through the batch even if a handler drops
            // the watcher.
            if (const auto strong = weak.lock()) strong->handle(events);
        });
    if (!token) return token.error();
    state->token = *token;
    return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(state)));
}

FileWatcher::FileWatcher(std::shared_ptr<State> state) : _state(std::move(state)) {}

FileWatcher::~FileWatcher() { InotifyHub::shared().unwatch(_state->token); }

std::string FileWatcher::path() const { return _state->path(); }

}  // namespace platform
