#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Change.h"
#include "Platform/Foundation/ClassInfo.h"
#include "Platform/Foundation/ControlBlock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Observation;
namespace detail {
struct ObservationInfo;
struct ObjectSideTable;
}  // namespace detail

/// Declares a class's description: put it first in the class body of every Object subclass.
#define QB_OBJECT(ClassName)                                                          \
public:                                                                               \
    static const ::platform::ClassInfo& staticClassInfo();                            \
    const ::platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

/// Registers a class with the class registry when its library loads: put it in the .cpp.
#define QB_REGISTER_CLASS(ClassName)                                                  \
    [[maybe_unused]] static const bool qbRegistered##ClassName =                      \
        ::platform::ClassRegistry::shared().add(ClassName::staticClassInfo())

/// The root of counted, observable objects: an intrusive strong count with zeroing weak
/// references, a class description for lookup and access by name, key-value coding and
/// observing, and associated values. Made only through `make<T>()`.
class PLATFORM_API Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const ClassInfo& staticClassInfo();
    virtual const ClassInfo& classInfo() const { return staticClassInfo(); }

    // Counting. Any thread.
    void retain() const noexcept { _block->strong.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept;
    std::int64_t retainCount() const noexcept { return _block->strong.load(std::memory_order_relaxed); }
    detail::ControlBlock* controlBlock() const noexcept { return _block; }

    // Identity and kind.
    const std::string& className() const { return classInfo().name(); }
    bool isKindOfClass(const ClassInfo& info) const noexcept { return classInfo().isSubclassOf(info); }
    bool isKindOfClass(std::string_view className) const;
    /// Whether the object answers an optional operation by name ("awakeFromNib", …).
    bool respondsTo(std::string_view operation) const { return classInfo().answers(operation); }
    /// "<ClassName: 0x…>" unless a class says more.
    virtual std::string description() const;
    virtual bool isEqual(const Object& other) const { return this == &other; }
    /// Agrees with `isEqual`: a class that overrides one overrides both.
    virtual std::size_t hash() const { return std::hash<const void*>{}(this); }

    /// Sent by the code that made the object once it is wired up, where it answers it.
    virtual void awakeFromNib() {}

    // Associated values: further values carried by any object under a key; retained,
    // replaced by a later set, removed by setting none. Any thread.
    void setAssociatedValue(std::string_view key, Value value);
    Value associatedValue(std::string_view key) const;

    // Key-value coding. Thread of the object's owner (the main thread for the model).
    virtual Value valueForKey(const Key& key);
    virtual void setValueForKey(const Value& value, const Key& key);
    Value valueForKeyPath(const KeyPath& path);
    void setValueForKeyPath(const Value& value, const KeyPath& path);
    /// Called for a key no property answers: logs and gives none.
    virtual Value valueForUndefinedKey(const Key& key);
    /// Called for a key no property answers: logs and ignores the value.
    virtual void setValueForUndefinedKey(const Value& value, const Key& key);
    /// May replace `value` or refuse it with a reason; the default accepts everything.
    virtual bool validateValueForKeyPath(Value& value, const KeyPath& path, std::string* error);
    /// The declared kind of a property's getter, or none when the key is not a property.
    ValueKind declaredTypeOfKey(const Key& key) const;

    // Key-value observing. Notices are delivered synchronously on the thread that makes the
    // change; an observer that has died is never called.
    void addObserver(Object& observer, const KeyPath& path, Observe options, void* context);
    /// Removes exactly one registration; an unknown one is logged and ignored.
    void removeObserver(Object& observer, const KeyPath& path, void* context);
    /// Removes the newest registration of `observer` for `path`, whatever its context.
    void removeObserver(Object& observer, const KeyPath& path);
    /// Observes through a token that removes the observation when destroyed.
    [[nodiscard]] Observation observe(const KeyPath& path, Observe options, std::function<void(const Change&)> callback);
    /// Receives the notices of observations added with `addObserver`.
    virtual void observeValueForKeyPath(const KeyPath& path, Object* object, const Change& change, void* context);

    /// Announcements for derived keys and events, and for changes made without a setter.
    void willChangeValueForKey(const Key& key);
    void didChangeValueForKey(const Key& key);
    void willChange(ChangeKind kind, const std::vector<std::size_t>& indexes, const Key& key);
    void didChange(ChangeKind kind, const std::vector<std::size_t>& indexes, const Key& key);
    /// Whether anything observes this object at all: the one branch of an unobserved setter.
    bool hasObservers() const noexcept { return _observation.load(std::memory_order_acquire) != nullptr; }
    /// Whether every change notice on this object must be taken on the main thread.
    bool isBoundToMainThread() const noexcept { return _boundToMainThread; }

    /// The observation machinery's state for this object, made on first use.
    detail::ObservationInfo& observationInfo();

protected:
    /// Binds the object to the main thread: from now on each ChangeNotice on it asserts that
    /// it is taken there, so the setters need no check of their own. Called once, by the
    /// constructor of a base whose objects live on the main thread (the model's).
    void bindToMainThread() noexcept { _boundToMainThread = true; }

private:
    detail::ObjectSideTable& sideTable() const;

    detail::ControlBlock* const _block;
    std::atomic<detail::ObservationInfo*> _observation{nullptr};
    mutable std::atomic<detail::ObjectSideTable*> _side{nullptr};
    bool _boundToMainThread = false;
};

/// Announces a change of `key` for the length of a scope: will-change now, did-change when
/// it ends. Costs one branch when nothing observes the object, and one more for an object
/// bound to the main thread, which it asserts to be on. The notice keeps its own copy of the
/// key (a pointer), so a key made on the spot may end before the notice does.
class PLATFORM_API ChangeNotice {
public:
    ChangeNotice(Object& object, const Key& key) : _object(object), _key(key)
    {
        QB_ASSERT(!object.isBoundToMainThread() || isMainThread());
        if (object.hasObservers()) {
            _announced = true;
            object.willChangeValueForKey(key);
        }
    }
    ChangeNotice(Object& object, const Key& key, ChangeKind kind, std::vector<std::size_t> indexes)
        : _object(object), _key(key), _kind(kind), _indexes(std::move(indexes))
    {
        QB_ASSERT(!object.isBoundToMainThread() || isMainThread());
        if (object.hasObservers()) {
            _announced = true;
            object.willChange(kind, _indexes, key);
        }
    }
    ~ChangeNotice()
    {
        if (!_announced) return;
        if (_kind == ChangeKind::setting) _object.didChangeValueForKey(_key);
        else _object.didChange(_kind, _indexes, _key);
    }
    ChangeNotice(const ChangeNotice&) = delete;
    ChangeNotice& operator=(const ChangeNotice&) = delete;

private:
    Object& _object;
    const Key _key;
    ChangeKind _kind = ChangeKind::setting;
    std::vector<std::size_t> _indexes;
    bool _announced = false;
};

}  // namespace platform

#include "Platform/Foundation/ClassRegistry.h"
