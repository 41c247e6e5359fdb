/*
 * Reports changed entries of one folder by path. `watch` registers the folder with the shared hub;
 * `State::handle` then drops events that name no entry and creations whose content is still to
 * come, and passes on the rest one by one, so one entry may be reported several times.
 */
#include "Platform/Foundation/FolderEntriesWatcher.h"

#include "Platform/Foundation/InotifyHub.h"
#include "Platform/Foundation/PathUtilities.h"

#include <sys/inotify.h>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr std::uint32_t kEntryEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

/// A new plain file is told of when it is closed; a folder or a link gets no close.
bool isToldOfAtCreation(const InotifyHub::Event& event, const std::string& path)
{
    if (event.mask & IN_ISDIR) return true;
    // lstat looks at the link itself, where stat would follow it. An entry already gone gives
    // false, and its own delete or move event reports it.
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0 && S_ISLNK(facts.st_mode);
}

}  // namespace

struct FolderEntriesWatcher::State {
    std::string folder;
    std::function<void(const std::string&)> changed;
    InotifyHub::Token token = 0;

    void handle(const std::vector<InotifyHub::Event>& events) const
    {
        for (const InotifyHub::Event& event : events) {
            // An event without a name is about the folder itself, and the hub may deliver kinds
            // that were not asked for.
            if (event.name.empty() || !(event.mask & kEntryEvents)) continue;
            const std::string path = paths::join(folder, event.name);
            // Writing a new "a.txt" gives IN_CREATE, skipped here, then IN_CLOSE_WRITE, which is
            // reported; a new folder is reported at once.
            if ((event.mask & IN_CREATE) && !isToldOfAtCreation(event, path)) continue;
            changed(path);
        }
    }
};

Result<std::unique_ptr<FolderEntriesWatcher>> FolderEntriesWatcher::watch(const std::string& folder,
                                                                          std::function<void(const std::string&)> changed)
{
    auto state = std::make_shared<State>();
    state->folder = folder;
    state->changed = std::move(changed);
    const Result<InotifyHub::Token> token =
        InotifyHub::shared().watch(folder, kEntryEvents, [weak = std::weak_ptr<const State>(state)](const std::vector<InotifyHub::Event>& events) {
            // Holding the state weakly lets the watcher's end free it; a batch that comes later
            // does nothing.
            if (const auto strong = weak.lock()) strong->handle(events);
        });
    if (!token) return token.error();
    state->token = *token;
    return std::unique_ptr<FolderEntriesWatcher>(new FolderEntriesWatcher(std::move(state)));
}

FolderEntriesWatcher::~FolderEntriesWatcher() { InotifyHub::shared().unwatch(_state->token); }

}  // namespace platform
