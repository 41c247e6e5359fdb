#pragma once
#include "Platform/Foundation/Change.h"
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Weak.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Object;

namespace detail {

struct Registration;

/// One key that one registration observes on one object along its key path.
struct ObservationEntry {
    ObservationEntry(Key observedKey, std::weak_ptr<Registration> owner, std::size_t position)
        : key(observedKey), registration(std::move(owner)), depth(position) {}

    const Key key;
    const std::weak_ptr<Registration> registration;
    const std::size_t depth;  ///< the position of `key` in the registration's path
    std::atomic<bool> active{true};
};

/// One observation of a key path from a root object: the entries it keeps on the root and
/// on each intermediate object, re-attached when an intermediate is replaced. Owned by the
/// root's observation info; delivery and re-attachment happen on the changing thread.
struct Registration : std::enable_shared_from_this<Registration> {
    Registration(Object& rootObject, KeyPath keyPath, Observe observeOptions, void* observationContext);
    ~Registration();

    /// Observes the path from `depth` on, starting at `host` (which holds key `depth`).
    void attach(std::size_t depth, Object* host);
    /// Stops observing the keys from `depth` on.
    void detach(std::size_t depth);
    /// Replaces the entries past `depth` after the value of key `depth` changed.
    void reattachAfter(std::size_t depth);
    /// The value the path gives now, or none when the root is gone.
    Value currentValue() const;
    void deliver(const Change& change);
    void deactivate() noexcept { active.store(false, std::memory_order_release); }
    bool isActive() const noexcept { return active.load(std::memory_order_acquire); }

    Weak<Object> root;
    const KeyPath path;
    const Observe options;
    void* const context;
    Weak<Object> observer;                          ///< set for the observer-object form
    const void* observerAddress = nullptr;          ///< identity for removal, even once gone
    std::function<void(const Change&)> callback;    ///< set for the token form
    std::atomic<bool> active{true};

private:
    std::recursive_mutex _lock;                     // guards the hosts and entries
    std::vector<Weak<Object>> _hosts;               // _hosts[i] holds _entries[i]
    std::vector<std::shared_ptr<ObservationEntry>> _entries;
};

}  // namespace detail
}  // namespace platform
