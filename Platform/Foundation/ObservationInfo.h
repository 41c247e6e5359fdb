#pragma once
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/ObservationRegistration.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Object;

namespace detail {

/// What observes one object: the entries of registrations that observe one of its keys, the
/// registrations rooted at it, and the hooks that turn changes of the paths a derived key
/// depends on into announcements of that key. Made on first observation; lives as long as
/// its object. Any thread.
struct ObservationInfo {
    explicit ObservationInfo(Object& object) : owner(object) {}
    ~ObservationInfo();

    void addEntry(const std::shared_ptr<ObservationEntry>& entry);
    void removeEntry(const ObservationEntry* entry);
    /// The active entries for `key`, appended to `out`.
    void entriesFor(const Key& key, std::vector<std::shared_ptr<ObservationEntry>>& out);

    void addRegistration(const std::shared_ptr<Registration>& registration);
    /// Takes out the newest registration matching observer, path and (unless `anyContext`)
    /// context; null when there is none.
    std::shared_ptr<Registration> takeRegistration(const void* observer, const KeyPath& path, void* context, bool anyContext);
    void takeRegistration(const Registration* registration);

    Object& owner;

private:
    struct DependencyHook {
        Key key;
        int observers = 0;
        std::vector<std::shared_ptr<Registration>> hooks;
    };
    void startDependencyHooks(const Key& key);
    void stopDependencyHooks(const Key& key);

    std::recursive_mutex _lock;
    std::vector<std::shared_ptr<ObservationEntry>> _entries;
    std::vector<std::shared_ptr<Registration>> _registrations;
    std::vector<DependencyHook> _dependencyHooks;
};

}  // namespace detail
}  // namespace platform
