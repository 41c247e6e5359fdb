#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Weak.h"

#include <cstddef>
#include <type_traits>

namespace platform {

/// A zeroing weak reference to a counted object seen through one of its interfaces (a
/// delegate, an owner): the interface is no counted type itself, so the reference keeps the
/// object's control block and the interface's address side by side. `lock()` hands back the
/// interface pinned: the object stays alive for as long as the pin does. Any thread.
template <class I>
class WeakInterface {
public:
    /// The interface of a live object, kept alive while this lives; null when the object
    /// was gone. Use it for the length of a scope, never store it.
    class Pinned {
    public:
        Pinned() noexcept = default;
        Pinned(std::nullptr_t) noexcept {}

        I* get() const noexcept { return _interface; }
        I* operator->() const noexcept { return _interface; }
        I& operator*() const noexcept { return *_interface; }
        /// The counted object behind the interface.
        const Ref<Object>& object() const noexcept { return _object; }
        explicit operator bool() const noexcept { return _interface != nullptr; }
        friend bool operator==(const Pinned& pinned, std::nullptr_t) noexcept { return !pinned._interface; }

    private:
        friend class WeakInterface;
        Pinned(Ref<Object> object, I* interface) noexcept : _object(std::move(object)), _interface(interface) {}

        Ref<Object> _object;
        I* _interface = nullptr;
    };

    WeakInterface() noexcept = default;
    WeakInterface(std::nullptr_t) noexcept {}
    /// Refers to `object`, a counted object that implements I.
    template <class T>
    WeakInterface(T* object) noexcept : _object(static_cast<Object*>(object)), _interface(object)
    {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<I, T>,
                      "the interface belongs to a counted object");
    }
    /// The same for an object at hand.
    template <class T>
        requires(std::is_base_of_v<Object, T> && std::is_base_of_v<I, T>)
    WeakInterface(T& object) noexcept : WeakInterface(&object)
    {
    }

    /// The interface pinned, or null once the object has begun to die.
    Pinned lock() const noexcept
    {
        Ref<Object> alive = _object.lock();
        if (!alive) return nullptr;
        return Pinned(std::move(alive), _interface);
    }
    bool expired() const noexcept { return _object.expired(); }

private:
    Weak<Object> _object;
    I* _interface = nullptr;
};

}  // namespace platform
