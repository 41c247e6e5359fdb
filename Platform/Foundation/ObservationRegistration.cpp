/*
 * Follows a key path from a root object, keeping one entry on each object along it, and hands
 * changes to a callback or to an observer object. attach walks the path and adds entries, detach
 * takes them off, and reattachAfter does both past the key whose value changed. The lock has to be
 * recursive, since reattachAfter calls the other two while holding it.
 */
#include "Platform/Foundation/ObservationRegistration.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ObservationInfo.h"

namespace platform::detail {

Registration::Registration(Object& rootObject, KeyPath keyPath, Observe observeOptions, void* observationContext)
    : root(&rootObject), path(std::move(keyPath)), options(observeOptions), context(observationContext)
{
}

Registration::~Registration() { detach(0); }

void Registration::attach(std::size_t depth, Object* host)
{
    std::lock_guard guard(_lock);
    _hosts.resize(path.size());
    _entries.resize(path.size());
    Ref<Object> current(host);
    // The walk ends at the first value that gives no object. For the path a.b.c with b unset,
    // entries 0 and 1 are made and slot 2 stays empty.
    for (std::size_t i = depth; i < path.size() && current; ++i) {
        auto entry = std::make_shared<ObservationEntry>(path.keys()[i], weak_from_this(), i);
        current->observationInfo().addEntry(entry);
        _hosts[i] = Weak<Object>(current.get());
        _entries[i] = std::move(entry);
        if (i + 1 < path.size()) current = current->valueForKey(path.keys()[i]).objectRef();
    }
}

void Registration::detach(std::size_t depth)
{
    std::lock_guard guard(_lock);
    for (std::size_t i = depth; i < _entries.size(); ++i) {
        if (!_entries[i]) continue;
        _entries[i]->active.store(false, std::memory_order_release);
        if (Ref<Object> host = _hosts[i].lock()) host->observationInfo().removeEntry(_entries[i].get());
        _entries[i].reset();
        _hosts[i] = nullptr;
    }
}

void Registration::reattachAfter(std::size_t depth)
{
    // Nothing lies past the last key, so its change moves no entry: with 3 keys, depth 2 returns
    // here.
    if (depth + 1 >= path.size()) return;
    std::lock_guard guard(_lock);
    detach(depth + 1);
    Ref<Object> host = depth < _hosts.size() ? _hosts[depth].lock() : nullptr;
    if (!host) return;
    Ref<Object> next = host->valueForKey(path.keys()[depth]).objectRef();
    if (next) attach(depth + 1, next.get());
}

Value Registration::currentValue() const
{
    Ref<Object> object = root.lock();
    return object ? object->valueForKeyPath(path) : Value();
}

void Registration::deliver(const Change& change)
{
    if (!isActive()) return;
    Ref<Object> rootObject = root.lock();
    if (!rootObject) return;
    if (callback) {
        callback(change);
        return;
    }
    Ref<Object> target = observer.lock();
    if (!target) {
        // The observer died while registered: it is never called, and the registration goes.
        deactivate();
        if (rootObject->hasObservers()) rootObject->observationInfo().takeRegistration(this);
        return;
    }
    target->observeValueForKeyPath(path, rootObject.get(), change, context);
}

}  // namespace platform::detail
