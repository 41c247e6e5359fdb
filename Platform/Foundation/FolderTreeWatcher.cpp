/*
 * Mirrors a folder tree as one inotify watch per folder and turns the events into a single
 * callback. `watch` builds a shared `State` whose `add` walks down through FolderListing,
 * registering each folder with the InotifyHub. Events come back to `handle`, which adds folders
 * that appear, forgets those that go, then calls `changed`. The hub's listeners hold the state
 * weakly, and its mutex guards only the folder map: it is released before any call to the hub.
 */
#include "Platform/Foundation/FolderTreeWatcher.h"

#include "Platform/Foundation/FolderListing.h"
#include "Platform/Foundation/InotifyHub.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// IN_MODIFY is absent, so a file being written reports nothing until its writer closes it.
constexpr std::uint32_t kTreeEvents =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;

}  // namespace

// Must be owned by a shared_ptr before `add` runs, since `add` hands the hub a pointer from
// `weak_from_this`.
struct FolderTreeWatcher::State : std::enable_shared_from_this<FolderTreeWatcher::State> {
    std::string root;
    std::function<void()> changed;
    std::mutex lock;  // guards the folders
    struct Watched {
        InotifyHub::Token token;
        std::vector<FolderListing::Identity> ancestors;  // the folder's own identity last
    };
    std::map<std::string, Watched> folders;
    // Goes from true to false at most once and never back, even if watches are freed later.
    std::atomic<bool> complete{true};
    std::atomic<bool> stopped{false};

    /// Watches `folder` and, below it, every folder that is not watched yet.
    VoidResult add(const std::string& folder, std::vector<FolderListing::Identity> ancestors)
    {
        // The list holds the root and the folder itself, so a folder 64 levels below the root has
        // 65 identities and is still watched; one with 66 is not.
        if (ancestors.size() > FolderListing::kMaximumDepth + 1) return {};
        {
            const std::lock_guard guard(lock);
            if (folders.count(folder)) return {};
        }
        const std::weak_ptr<State> weak = weak_from_this();
        Result<InotifyHub::Token> token =
            InotifyHub::shared().watch(folder, kTreeEvents, [weak, folder](const std::vector<InotifyHub::Event>& events) {
                if (const auto strong = weak.lock()) strong->handle(folder, events);
            });
        if (!token) {
            // `exchange` gives the former value, so only the first refusal logs, however many
            // folders follow.
            if (token.error().code() == ENOSPC && complete.exchange(false))
                log("Warning: the system allows no more folder watches (%s); changes under %s are found by periodic scans",
                    token.error().description().c_str(), root.c_str());
            return token.error();
        }
        {
            const std::lock_guard guard(lock);
            folders[folder] = {*token, ancestors};
        }
        // Listing comes after watching on purpose: a sub-folder made in between shows up in the
        // listing, in an event, or in both, and the check at the top stops the second add. The
        // other order could miss it.
        Result<std::vector<FolderListing::Entry>> entries = FolderListing::list(folder, root, ancestors);
        if (!entries) return {};
        for (const FolderListing::Entry& entry : *entries) {
            if (!entry.isFolder) continue;
            std::vector<FolderListing::Identity> below = ancestors;
            below.push_back(entry.identity);
            (void)add(entry.path, std::move(below));
        }
        return {};
    }

    // Drops `folder` and all below it. The slash in the prefix keeps siblings: forgetting `/a/b`
    // takes `/a/b/c` but leaves `/a/bc`. Tokens are gathered under the lock and unwatched after it
    // is released.
    void forget(const std::string& folder)
    {
        std::vector<InotifyHub::Token> tokens;
        {
            const std::lock_guard guard(lock);
            const std::string prefix = folder + "/";
            for (auto it = folders.begin(); it != folders.end();) {
                if (it->first == folder || it->first.starts_with(prefix)) {
                    tokens.push_back(it->second.token);
                    it = folders.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const InotifyHub::Token token : tokens) InotifyHub::shared().unwatch(token);
    }

    /// Main thread.
    void handle(const std::string& folder, const std::vector<InotifyHub::Event>& events)
    {
        if (stopped.load(std::memory_order_acquire)) return;
        bool relevant = false;
        for (const InotifyHub::Event& event : events) {
            if (!event.name.empty() && event.name.front() == '.') continue;  // hidden entries are not part of the tree
            relevant = true;
            const std::string path = paths::join(folder, event.name);
            if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
                std::vector<FolderListing::Identity> ancestors;
                {
                    const std::lock_guard guard(lock);
                    const auto found = folders.find(folder);
                    if (found != folders.end()) ancestors = found->second.ancestors;
                }
                // The folder may already be gone again by the time its event is read; it is then
                // skipped.
                Result<FolderListing::Identity> identity = FolderListing::identityOf(path);
                if (!identity) continue;
                bool cycle = false;
                // A link leading back to a folder above would otherwise be followed round and
                // round until the depth limit.
                for (const FolderListing::Identity& above : ancestors) cycle = cycle || above == *identity;
                if (cycle) continue;
                ancestors.push_back(*identity);
                (void)add(path, std::move(ancestors));
            } else if ((event.mask & IN_ISDIR) && (event.mask & (IN_DELETE | IN_MOVED_FROM))) {
                forget(path);
            } else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                if (folder != root) forget(folder);
            }
        }
        // Runs once for the whole batch, after the watches are up to date, and not at all when
        // only hidden entries changed.
        if (relevant && changed) changed();
    }
};

Result<std::unique_ptr<FolderTreeWatcher>> FolderTreeWatcher::watch(const std::string& root, std::function<void()> changed)
{
    auto state = std::make_shared<State>();
    state->root = root;
    state->changed = std::move(changed);
    Result<FolderListing::Identity> identity = FolderListing::identityOf(root);
    if (!identity) return identity.error();
    if (VoidResult added = state->add(root, {*identity}); !added) {
        const std::lock_guard guard(state->lock);
        if (!state->folders.count(root)) return added.error();  // folders below may be refused, the root may not
    }
    return std::unique_ptr<FolderTreeWatcher>(new FolderTreeWatcher(std::move(state)));
}

FolderTreeWatcher::~FolderTreeWatcher()
{
    // Set before the watches are dropped, so a delivery already on its way to the main thread
    // returns early in `handle`.
    _state->stopped.store(true, std::memory_order_release);
    _state->forget(_state->root);
}

bool FolderTreeWatcher::isComplete() const { return _state->complete.load(std::memory_order_acquire); }

std::size_t FolderTreeWatcher::watchedFolderCount() const
{
    const std::lock_guard guard(_state->lock);
    return _state->folders.size();
}

}  // namespace platform
