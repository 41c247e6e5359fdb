/*
 * Shares one inotify descriptor among many listeners. `watch` and `unwatch` keep two maps in step
 * under one lock: kernel watch to folder and subscribers, and token to kernel watch. When the
 * descriptor turns readable, the main run loop calls `drain`, which empties the queue, groups the
 * events by folder and calls the listeners with the lock released, so they may watch and unwatch
 * themselves.
 */
#include "Platform/Foundation/InotifyHub.h"

#include "Platform/Foundation/FileDescriptorSource.h"
#include "Platform/Foundation/RunLoop.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

constexpr const char* kDomain = "InotifyHub";

}  // namespace

struct InotifyHub::Impl {
    struct Subscriber {
        Token token;
        std::uint32_t mask;
        // Shared so that `drain` can call it from a copy outside the lock; its use count also
        // shows whether `unwatch` has dropped it since.
        std::shared_ptr<Listener> listener;
    };
    struct Folder {
        // Kept because changing a kernel mask goes through inotify_add_watch, which takes a path
        // and not a watch number.
        std::string path;
        std::vector<Subscriber> subscribers;
    };

    std::mutex lock;  // guards everything below but fd
    // Set once in the constructor before the read source exists, which is why `drain` can read it
    // without the lock.
    int fd = -1;
    int openError = 0;
    // Counts up and is never reused, so an old token cannot stop a newer listener.
    Token nextToken = 1;
    std::map<int, Folder> folders;      // by kernel watch
    std::map<Token, int> watchOfToken;  // the kernel watch each token listens on
    std::shared_ptr<FileDescriptorSource> source;

    std::uint32_t unionOf(const Folder& folder) const
    {
        std::uint32_t mask = 0;
        for (const Subscriber& subscriber : folder.subscribers) mask |= subscriber.mask;
        return mask;
    }

    /// Reads every queued event, then hands each folder's events to its listeners. Main thread.
    void drain()
    {
        // `order` remembers which folder had an event first; the map alone would deliver by watch
        // number.
        std::map<int, std::vector<Event>> byWatch;
        std::vector<int> order;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            // The descriptor does not block, so an empty queue makes `read` fail and ends the
            // loop.
            if (count <= 0) break;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                auto& events = byWatch[event->wd];
                if (events.empty()) order.push_back(event->wd);
                // `len` includes the padding zeros after the name; building the string from the
                // pointer stops at the first zero.
                events.push_back({event->mask, event->cookie, event->len ? std::string(event->name) : std::string()});
                // Records vary in size: a 16-byte header with `len` 16 for a short name moves on
                // by 32 bytes.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        for (const int watch : order) {
            std::vector<std::pair<std::uint32_t, std::shared_ptr<Listener>>> listeners;
            {
                const std::lock_guard guard(lock);
                const auto found = folders.find(watch);
                // Every listener of this folder left after the events were queued.
                if (found == folders.end()) continue;
                for (const Subscriber& subscriber : found->second.subscribers) listeners.emplace_back(subscriber.mask, subscriber.listener);
            }
            const std::vector<Event>& events = byWatch[watch];
            for (const auto& [mask, listener] : listeners) {
                std::vector<Event> wanted;
                // The kernel reports the union of all masks, so each listener's share is picked
                // out here; IN_IGNORED passes whatever its mask.
                for (const Event& event : events)
                    if (event.mask & (mask | IN_IGNORED | IN_Q_OVERFLOW)) wanted.push_back(event);
                if (wanted.empty()) continue;
                {
                    // Dropped while the others ran: not called any more.
                    const std::lock_guard guard(lock);
                    // A count of one means only the copy in `listeners` is left.
                    if (listener.use_count() == 1) continue;
                }
                (*listener)(wanted);
            }
            // Done after delivery, so the listeners still hear of the IN_IGNORED. Their tokens
            // become unknown, and a later `unwatch` with one simply returns.
            bool ignored = false;
            for (const Event& event : events) ignored = ignored || (event.mask & IN_IGNORED);
            if (ignored) {
                // The kernel dropped the watch and may hand its number to another folder.
                const std::lock_guard guard(lock);
                const auto found = folders.find(watch);
                if (found != folders.end()) {
                    for (const Subscriber& subscriber : found->second.subscribers) watchOfToken.erase(subscriber.token);
                    folders.erase(found);
                }
            }
        }
    }
};

InotifyHub& InotifyHub::shared()
{
    static InotifyHub* hub = new InotifyHub;  // lives for the process: the run loop keeps its source
    return *hub;
}

InotifyHub::InotifyHub() : _impl(new Impl)
{
    // IN_NONBLOCK is essential: `drain` reads until a read fails and would otherwise hang the main
    // thread.
    _impl->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_impl->fd < 0) {
        // Kept so that every later `watch` can report why the instance could not be opened.
        _impl->openError = errno;
        return;
    }
    _impl->source = RunLoop::main().addReadSource(_impl->fd, [impl = _impl] { impl->drain(); });
}

Result<InotifyHub::Token> InotifyHub::watch(const std::string& folder, std::uint32_t mask, Listener listener)
{
    // Held from the kernel call until the subscriber is stored: an event that arrives at once
    // makes `drain` wait here instead of finding no folder.
    const std::lock_guard guard(_impl->lock);
    if (_impl->fd < 0) return Error(kDomain, _impl->openError, std::string("cannot watch files: ") + std::strerror(_impl->openError));
    // Adding to the folder's watch keeps what other listeners of the same folder asked for.
    const int watch = ::inotify_add_watch(_impl->fd, folder.c_str(), mask | IN_ONLYDIR | IN_MASK_ADD);
    if (watch < 0) {
        // Saved first, as building the message may change errno.
        const int error = errno;
        return Error(kDomain, error, "cannot watch '" + folder + "': " + std::strerror(error));
    }
    const Token token = _impl->nextToken++;
    // The kernel gives the same number for a folder already watched, so a second listener joins
    // the existing entry.
    Impl::Folder& entry = _impl->folders[watch];
    entry.path = folder;
    entry.subscribers.push_back({token, mask, std::make_shared<Listener>(std::move(listener))});
    _impl->watchOfToken[token] = watch;
    return token;
}

void InotifyHub::unwatch(Token token)
{
    // Declared before the guard and so destroyed after it, once the mutex is free.
    std::shared_ptr<Listener> dropped;  // released outside the lock: it may own anything
    const std::lock_guard guard(_impl->lock);
    const auto watch = _impl->watchOfToken.find(token);
    if (watch == _impl->watchOfToken.end()) return;
    const auto folder = _impl->folders.find(watch->second);
    _impl->watchOfToken.erase(watch);
    if (folder == _impl->folders.end()) return;
    auto& subscribers = folder->second.subscribers;
    for (auto it = subscribers.begin(); it != subscribers.end(); ++it) {
        if (it->token != token) continue;
        dropped = std::move(it->listener);
        subscribers.erase(it);
        break;
    }
    // Removing the watch makes the kernel queue an IN_IGNORED, which `drain` skips because the
    // entry is gone. With listeners left, the call omits IN_MASK_ADD and so replaces the mask:
    // IN_CREATE | IN_DELETE shrinks to IN_CREATE when the only one wanting IN_DELETE leaves.
    if (subscribers.empty()) {
        ::inotify_rm_watch(_impl->fd, folder->first);
        _impl->folders.erase(folder);
    } else {
        // Narrow the kernel's mask to what the remaining listeners want.
        ::inotify_add_watch(_impl->fd, folder->second.path.c_str(), _impl->unionOf(folder->second) | IN_ONLYDIR);
    }
}

}  // namespace platform
