/*
 * Implements counting, key-value access, associated values and change notices for Object. State
 * that many objects never need, the side table and the observation info, is made on first use and
 * installed by compare-and-swap. A change runs in two halves: willChange gathers the affected
 * registrations with their old values on a per-thread stack, and didChange finds that record,
 * follows replaced objects along the key path and delivers. Both halves must therefore run on the
 * same thread, with the model changed between them.
 */
#include "Platform/Foundation/Object.h"

#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/ObservationInfo.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace detail {

/// Per-object state that most objects never need: associated values.
struct ObjectSideTable {
    std::mutex lock;
    std::unordered_map<std::string, Value> associated;
};

}  // namespace detail

namespace {

// One notice on its way from will-change to did-change. The shared pointers keep the entry and
// registration alive if the observation is removed in between.
struct Delivery {
    std::shared_ptr<detail::ObservationEntry> entry;
    std::shared_ptr<detail::Registration> registration;
    Value oldValue;
};

// Host and key together match a did-change to its will-change; the host is only compared by
// address here.
struct PendingChange {
    const Object* host;
    Key key;
    std::vector<Delivery> deliveries;
};

// Announced changes whose did-change has not come yet, per thread: a change is announced
// and completed on the thread that makes it.
struct PendingChanges {
    std::vector<PendingChange> stack;
    std::vector<std::vector<Delivery>> spare;  // delivery lists kept for reuse

    // Hands out an emptied list that still has its capacity, so repeated changes on a thread need
    // not allocate anew. Nested changes each take a list of their own.
    std::vector<Delivery> takeList()
    {
        if (spare.empty()) return {};
        std::vector<Delivery> list = std::move(spare.back());
        spare.pop_back();
        return list;
    }
    void giveBack(std::vector<Delivery>&& list)
    {
        list.clear();
        spare.push_back(std::move(list));
    }
};

thread_local PendingChanges pendingChanges;

// Picks the elements at the given indexes and skips those past the end: indexes 1 and 3 of a
// three-element array give just the element at 1.
ValueArray elementsAt(const Value& collection, const std::vector<std::size_t>& indexes)
{
    ValueArray elements;
    const ValueArray& all = collection.asArray();
    for (std::size_t index : indexes)
        if (index < all.size()) elements.push_back(all[index]);
    return elements;
}

}  // namespace

Object::Object() : _block(new detail::ControlBlock(this)) {}

Object::~Object()
{
    delete _observation.exchange(nullptr, std::memory_order_acq_rel);
    delete _side.exchange(nullptr, std::memory_order_acq_rel);
    // The control block is not deleted directly, because weak references may still need it to
    // learn that the object is gone.
    _block->releaseWeak();
}

void Object::release() const noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes visible before the destructor
    // runs.
    if (_block->strong.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

const ClassInfo& Object::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<Object>("Object", nullptr).factory({});
    return info;
}

QB_REGISTER_CLASS(Object);

bool Object::isKindOfClass(std::string_view name) const
{
    for (const ClassInfo* info = &classInfo(); info; info = info->superclass())
        if (info->name() == name) return true;
    return false;
}

std::string Object::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

// Two threads may both find no table and create one. The exchange lets one win; on failure it
// writes the winner's pointer into `table`, so the loser deletes its own and uses that.
detail::ObjectSideTable& Object::sideTable() const
{
    detail::ObjectSideTable* table = _side.load(std::memory_order_acquire);
    if (table) return *table;
    auto* created = new detail::ObjectSideTable;
    if (_side.compare_exchange_strong(table, created, std::memory_order_acq_rel)) return *created;
    delete created;
    return *table;
}

void Object::setAssociatedValue(std::string_view key, Value value)
{
    detail::ObjectSideTable& table = sideTable();
    Value previous;  // released outside the lock: it may be the last reference to an object
    std::lock_guard guard(table.lock);
    auto found = table.associated.find(std::string(key));
    // None is not stored: it erases the key, and associatedValue then reads none as for a key that
    // was never set.
    if (value.isNone()) {
        if (found != table.associated.end()) {
            previous = std::move(found->second);
            table.associated.erase(found);
        }
        return;
    }
    if (found != table.associated.end()) {
        previous = std::exchange(found->second, std::move(value));
    } else {
        table.associated.emplace(std::string(key), std::move(value));
    }
}

Value Object::associatedValue(std::string_view key) const
{
    // Returning early keeps a mere read from allocating a side table.
    if (!_side.load(std::memory_order_acquire)) return Value();
    detail::ObjectSideTable& table = sideTable();
    std::lock_guard guard(table.lock);
    const auto found = table.associated.find(std::string(key));
    return found == table.associated.end() ? Value() : found->second;
}

// MARK: key-value coding

Value Object::valueForKey(const Key& key)
{
    if (const ClassInfo::Property* property = classInfo().property(key)) return property->get(*this);
    return valueForUndefinedKey(key);
}

void Object::setValueForKey(const Value& value, const Key& key)
{
    const ClassInfo::Property* property = classInfo().property(key);
    // A property without a setter is handled like an undefined key: the default logs a warning and
    // drops the value.
    if (property && property->set) {
        property->set(*this, value);
        return;
    }
    setValueForUndefinedKey(value, key);
}

Value Object::valueForKeyPath(const KeyPath& path)
{
    // An empty path names the object itself, and a single key goes straight to the virtual
    // valueForKey, so subclasses that override it are honoured.
    if (path.empty()) return Value(this);
    if (path.size() == 1) return valueForKey(path.first());
    return valueForKeyPathOfValue(Value(this), path);
}

void Object::setValueForKeyPath(const Value& value, const KeyPath& path)
{
    if (path.size() == 1) {
        setValueForKey(value, path.first());
        return;
    }
    setValueForKeyPathOfValue(Value(this), value, path);
}

Value Object::valueForUndefinedKey(const Key& key)
{
    log("Warning: accessing undefined key \"%@\" in %@", key.name(), description());
    return Value();
}

void Object::setValueForUndefinedKey(const Value& value, const Key& key)
{
    log("Warning: setting undefined key \"%@\" in %@", key.name(), description());
}

bool Object::validateValueForKeyPath(Value& value, const KeyPath& path, std::string* error) { return true; }

ValueKind Object::declaredTypeOfKey(const Key& key) const
{
    const ClassInfo::Property* property = classInfo().property(key);
    return property ? property->type : ValueKind::none;
}

// MARK: key-value observing

detail::ObservationInfo& Object::observationInfo()
{
    // Made on first use with the same exchange as the side table. The info stays until the object
    // dies, so hasObservers() remains true even after the last observer is removed.
    detail::ObservationInfo* info = _observation.load(std::memory_order_acquire);
    if (info) return *info;
    auto* created = new detail::ObservationInfo(*this);
    if (_observation.compare_exchange_strong(info, created, std::memory_order_acq_rel)) return *created;
    delete created;
    return *info;
}

static std::shared_ptr<detail::Registration> registerObservation(Object& root, const KeyPath& path, Observe options, void* context,
                                                                 const std::function<void(std::shared_ptr<detail::Registration>&)>& configure)
{
    auto registration = std::make_shared<detail::Registration>(root, path, options, context);
    // The receiver is filled in before the registration becomes reachable through the observation
    // info; a change on another thread could otherwise find it without one. The initial notice
    // comes last and is delivered before this function returns, so an observe() callback can run
    // before its caller holds the token.
    configure(registration);
    root.observationInfo().addRegistration(registration);
    registration->attach(0, &root);
    if (hasOption(options, Observe::initial)) {
        Change change;
        if (hasOption(options, Observe::newValue)) change.newValue = registration->currentValue();
        registration->deliver(change);
    }
    return registration;
}

void Object::addObserver(Object& observer, const KeyPath& path, Observe options, void* context)
{
    if (path.empty()) return;
    registerObservation(*this, path, options, context, [&](std::shared_ptr<detail::Registration>& registration) {
        registration->observer = Weak<Object>(&observer);
        registration->observerAddress = &observer;
    });
}

static void removeRegistration(Object& root, const Object& observer, const KeyPath& path, void* context, bool anyContext)
{
    std::shared_ptr<detail::Registration> taken;
    // Asking hasObservers() first avoids creating observation info merely to find nothing in it.
    if (root.hasObservers()) taken = root.observationInfo().takeRegistration(&observer, path, context, anyContext);
    if (!taken) {
        log("Warning: cannot remove observer %@ for the key path \"%@\" from %@ because it is not registered as an observer.",
            observer.description(), path.string(), root.description());
        return;
    }
    // Deactivating first makes a did-change that already holds this registration skip it;
    // detaching then starts at depth 0, the root of the path.
    taken->deactivate();
    taken->detach(0);
}

void Object::removeObserver(Object& observer, const KeyPath& path, void* context)
{
    removeRegistration(*this, observer, path, context, false);
}

void Object::removeObserver(Object& observer, const KeyPath& path) { removeRegistration(*this, observer, path, nullptr, true); }

Observation Object::observe(const KeyPath& path, Observe options, std::function<void(const Change&)> callback)
{
    if (path.empty()) return {};
    auto registration = registerObservation(*this, path, options, nullptr, [&](std::shared_ptr<detail::Registration>& r) {
        r->callback = std::move(callback);
    });
    return Observation(Weak<Object>(this), registration);
}

void Object::observeValueForKeyPath(const KeyPath& path, Object* object, const Change& change, void* context)
{
    log("Warning: %@ received a change of \"%@\" that it does not handle", description(), path.string());
}

void Object::willChangeValueForKey(const Key& key) { willChange(ChangeKind::setting, {}, key); }

void Object::didChangeValueForKey(const Key& key) { didChange(ChangeKind::setting, {}, key); }

void Object::willChange(ChangeKind kind, const std::vector<std::size_t>& indexes, const Key& key)
{
    detail::ObservationInfo* info = _observation.load(std::memory_order_acquire);
    if (!info) return;
    PendingChanges& pending = pendingChanges;
    std::vector<Delivery> deliveries = pending.takeList();
    std::vector<std::shared_ptr<detail::ObservationEntry>> entries;
    info->entriesFor(key, entries);
    for (auto& entry : entries) {
        auto registration = entry->registration.lock();
        if (!registration || !registration->isActive()) continue;
        Delivery delivery{entry, registration, Value()};
        const bool wantsOld = hasOption(registration->options, Observe::oldValue);
        const bool wantsPrior = hasOption(registration->options, Observe::prior);
        if (wantsOld || wantsPrior) {
            // Read before anything changes: the old value of a derived key is computed here.
            const Value current = wantsOld ? registration->currentValue() : Value();
            // Indexes apply only where the changed key is the last of the path. For "a.b.c" the
            // size is 3, so depth 2 is the leaf; a change at depth 0 or 1 replaces an object on
            // the way and is reported as a plain setting.
            const bool indexed = kind != ChangeKind::setting && entry->depth + 1 == registration->path.size();
            delivery.oldValue = indexed ? Value(elementsAt(current, indexes)) : current;
        }
        deliveries.push_back(std::move(delivery));
    }
    // Recorded only after the old values are read, since a getter may announce changes of its own
    // on this stack.
    pending.stack.push_back({this, key, {}});
    pending.stack.back().deliveries = std::move(deliveries);
    // Prior notices go out after the old values are all read, so an observer that changes
    // the model in a prior notice cannot spoil another's old value.
    for (const Delivery& delivery : pending.stack.back().deliveries) {
        if (!hasOption(delivery.registration->options, Observe::prior)) continue;
        Change change;
        change.kind = delivery.entry->depth + 1 == delivery.registration->path.size() ? kind : ChangeKind::setting;
        if (change.kind != ChangeKind::setting) change.indexes = indexes;
        change.oldValue = delivery.oldValue;
        change.isPrior = true;
        if (delivery.entry->active.load(std::memory_order_acquire)) delivery.registration->deliver(change);
    }
}

void Object::didChange(ChangeKind kind, const std::vector<std::size_t>& indexes, const Key& key)
{
    if (!_observation.load(std::memory_order_acquire)) return;
    PendingChanges& pending = pendingChanges;
    // The search starts at the newest record, so nested changes of the same key on the same object
    // pair up from the inside out. Records of other keys may lie above the match.
    auto found = pending.stack.rbegin();
    while (found != pending.stack.rend() && !(found->host == this && found->key == key)) ++found;
    if (found == pending.stack.rend()) return;  // a did-change without its will-change
    std::vector<Delivery> deliveries = std::move(found->deliveries);
    // A reverse iterator's base() points one element further on, so stepping once first lands on
    // the found record. It leaves the stack before any delivery, so a change made by an observer
    // cannot match it again.
    pending.stack.erase(std::next(found).base());

    for (Delivery& delivery : deliveries) {
        detail::Registration& registration = *delivery.registration;
        // The observation may have been removed since will-change, or by an observer called
        // earlier in this loop.
        if (!registration.isActive() || !delivery.entry->active.load(std::memory_order_acquire)) continue;
        const bool leaf = delivery.entry->depth + 1 == registration.path.size();
        // An object on the way was replaced. The rest of the path must be attached to the new one
        // before the current value is read, and later changes must be observed there: for "a.b.c",
        // a new "a" means watching "b" and "c" afresh.
        if (!leaf) registration.reattachAfter(delivery.entry->depth);
        Change change;
        change.kind = leaf ? kind : ChangeKind::setting;
        if (change.kind != ChangeKind::setting) change.indexes = indexes;
        if (hasOption(registration.options, Observe::newValue)) {
            const Value current = registration.currentValue();
            change.newValue = change.kind != ChangeKind::setting ? Value(elementsAt(current, indexes)) : current;
        }
        change.oldValue = std::move(delivery.oldValue);
        registration.deliver(change);
    }
    pending.giveBack(std::move(deliveries));
}

}  // namespace platform
