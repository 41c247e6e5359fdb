#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {

/// A strong reference to a counted object: keeps it alive while the reference lives.
/// Copying and destroying are thread-safe; one Ref must not be written from two threads.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    /// Retains `object`: an intrusive count lets a Ref be made from any live `T*`.
    explicit Ref(T* object) noexcept : _object(object) { if (_object) _object->retain(); }
    Ref(const Ref& other) noexcept : Ref(other._object) {}
    Ref(Ref&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : Ref(static_cast<T*>(other.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : _object(other.leak()) {}
    ~Ref() { if (_object) _object->release(); }

    Ref& operator=(Ref other) noexcept { std::swap(_object, other._object); return *this; }

    T* get() const noexcept { return _object; }
    T* operator->() const noexcept { return _object; }
    T& operator*() const noexcept { return *_object; }
    explicit operator bool() const noexcept { return _object != nullptr; }

    /// Gives up the reference without releasing it.
    T* leak() noexcept { return std::exchange(_object, nullptr); }
    /// Takes over a reference that is already counted.
    static Ref adopt(T* object) noexcept { Ref ref; ref._object = object; return ref; }

    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

private:
    T* _object = nullptr;
};

/// Creates a counted object; the only way counted objects come to be.
template <class T, class... Arguments>
Ref<T> make(Arguments&&... arguments)
{
    return Ref<T>::adopt(new T(std::forward<Arguments>(arguments)...));  // takes over the maker's reference
}

/// A strong reference to an object the caller already holds, e.g. `retained(this)`.
template <class T>
Ref<T> retained(T* object) noexcept { return Ref<T>(object); }

/// Casts a reference down the class tree; null when the object is of another class.
template <class T, class U>
Ref<T> dynamicRefCast(const Ref<U>& ref) noexcept { return Ref<T>(dynamic_cast<T*>(ref.get())); }

}  // namespace platform
