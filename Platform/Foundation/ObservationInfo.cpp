/*
 * Keeps the entries to notify for one object, the registrations rooted at it and, for keys that
 * depend on other paths, hook registrations that announce changes of those paths as changes of the
 * key. addEntry starts the hooks with a key's first entry and removeEntry stops them with its
 * last. Attaching and detaching lead back into addEntry and removeEntry, on this object or others,
 * so both are done outside the lock scopes here.
 */
#include "Platform/Foundation/ObservationInfo.h"

#include "Platform/Foundation/Object.h"

#include <algorithm>

namespace platform::detail {

ObservationInfo::~ObservationInfo()
{
    // The owner is dying: nothing rooted here can deliver any more, and what it observes on
    // other objects is taken away from them.
    std::vector<std::shared_ptr<Registration>> rooted;
    {
        std::lock_guard guard(_lock);
        rooted.swap(_registrations);
        // Hook registrations join the same list, so the loop after the lock scope detaches both
        // kinds alike.
        for (DependencyHook& hook : _dependencyHooks)
            for (auto& registration : hook.hooks) rooted.push_back(std::move(registration));
        _dependencyHooks.clear();
        // Registrations rooted at other objects may still share these entries, so they are marked
        // inactive and not merely dropped.
        for (auto& entry : _entries) entry->active.store(false, std::memory_order_release);
    }
    for (auto& registration : rooted) {
        registration->deactivate();
        registration->detach(0);
    }
}

void ObservationInfo::addEntry(const std::shared_ptr<ObservationEntry>& entry)
{
    bool startHooks = false;
    {
        std::lock_guard guard(_lock);
        _entries.push_back(entry);
        // A hook counts the entries for its key: the first creates it with a count of 1, a second
        // raises that to 2, and only the first starts registrations. A key without dependencies
        // gets no hook.
        if (owner.classInfo().hasDependencies()) {
            auto hook = std::find_if(_dependencyHooks.begin(), _dependencyHooks.end(),
                                     [&](const DependencyHook& h) { return h.key == entry->key; });
            if (hook == _dependencyHooks.end()) {
                if (!owner.classInfo().dependenciesOf(entry->key).empty()) {
                    _dependencyHooks.push_back({entry->key, 1, {}});
                    startHooks = true;
                }
            } else {
                ++hook->observers;
            }
        }
    }
    if (startHooks) startDependencyHooks(entry->key);
}

void ObservationInfo::removeEntry(const ObservationEntry* entry)
{
    bool stopHooks = false;
    Key key;
    {
        std::lock_guard guard(_lock);
        const auto found = std::find_if(_entries.begin(), _entries.end(), [&](const auto& e) { return e.get() == entry; });
        // An entry that is no longer listed leaves the count alone, so removing it twice cannot
        // stop hooks that other entries still need.
        if (found == _entries.end()) return;
        key = (*found)->key;
        _entries.erase(found);
        auto hook = std::find_if(_dependencyHooks.begin(), _dependencyHooks.end(), [&](const DependencyHook& h) { return h.key == key; });
        if (hook != _dependencyHooks.end() && --hook->observers == 0) stopHooks = true;
    }
    if (stopHooks) stopDependencyHooks(key);
}

// Copies shared pointers out under the lock, so the caller can walk them while entries come and
// go. One that turns inactive after the copy is still in the caller's list.
void ObservationInfo::entriesFor(const Key& key, std::vector<std::shared_ptr<ObservationEntry>>& out)
{
    std::lock_guard guard(_lock);
    for (const auto& entry : _entries)
        if (entry->key == key && entry->active.load(std::memory_order_acquire)) out.push_back(entry);
}

void ObservationInfo::addRegistration(const std::shared_ptr<Registration>& registration)
{
    std::lock_guard guard(_lock);
    _registrations.push_back(registration);
}

// Only takes the registration off the list: its active flag and its entries are left as they are,
// unlike in the overload below.
std::shared_ptr<Registration> ObservationInfo::takeRegistration(const void* observer, const KeyPath& path, void* context,
                                                                bool anyContext)
{
    std::lock_guard guard(_lock);
    for (auto it = _registrations.rbegin(); it != _registrations.rend(); ++it) {
        Registration& r = **it;
        if (r.observerAddress == observer && r.path == path && (anyContext || r.context == context)) {
            std::shared_ptr<Registration> taken = *it;
            // base() of a reverse iterator points one element past the one it names, so stepping
            // on first gives the forward iterator to the same element.
            _registrations.erase(std::next(it).base());
            return taken;
        }
    }
    return nullptr;
}

void ObservationInfo::takeRegistration(const Registration* registration)
{
    // Keeps the registration alive through the two calls after the lock, once the list has let go
    // of it.
    std::shared_ptr<Registration> taken;
    {
        std::lock_guard guard(_lock);
        const auto found = std::find_if(_registrations.begin(), _registrations.end(),
                                        [&](const auto& r) { return r.get() == registration; });
        if (found == _registrations.end()) return;
        taken = *found;
        _registrations.erase(found);
    }
    taken->deactivate();
    taken->detach(0);
}

void ObservationInfo::startDependencyHooks(const Key& key)
{
    // Each path the key depends on is observed with the prior option, so the key's own
    // will-change comes before the dependency changes and its old value is still right.
    std::vector<std::shared_ptr<Registration>> hooks;
    Object* object = &owner;
    for (const KeyPath& path : owner.classInfo().dependenciesOf(key)) {
        auto hook = std::make_shared<Registration>(owner, path, Observe::prior, nullptr);
        hook->callback = [object, key](const Change& change) {
            if (change.isPrior) object->willChangeValueForKey(key);
            else object->didChangeValueForKey(key);
        };
        // This goes through addEntry on the owner, so a dependency that is itself a derived key
        // starts its own hooks in turn.
        hook->attach(0, &owner);
        hooks.push_back(std::move(hook));
    }
    std::lock_guard guard(_lock);
    auto found = std::find_if(_dependencyHooks.begin(), _dependencyHooks.end(), [&](const DependencyHook& h) { return h.key == key; });
    if (found != _dependencyHooks.end()) {
        for (auto& hook : hooks) found->hooks.push_back(std::move(hook));
    } else {
        for (auto& hook : hooks) {  // the last observer left meanwhile
            hook->deactivate();
            hook->detach(0);
        }
    }
}

void ObservationInfo::stopDependencyHooks(const Key& key)
{
    std::vector<std::shared_ptr<Registration>> hooks;
    {
        std::lock_guard guard(_lock);
        auto found = std::find_if(_dependencyHooks.begin(), _dependencyHooks.end(), [&](const DependencyHook& h) { return h.key == key; });
        // An observer may have arrived after the count reached 0 and before this lock. It raised
        // the count again, so the hooks stay.
        if (found == _dependencyHooks.end() || found->observers > 0) return;
        hooks.swap(found->hooks);
        _dependencyHooks.erase(found);
    }
    for (auto& hook : hooks) {
        hook->deactivate();
        hook->detach(0);
    }
}

}  // namespace platform::detail
