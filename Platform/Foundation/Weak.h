#pragma once
#include "Platform/Foundation/ControlBlock.h"
#include "Platform/Foundation/Ref.h"

namespace platform {

/// A zeroing weak reference: reads as null once the object has begun to die, from any
/// thread. `lock()` gives a strong reference for as long as the object is used.
template <class T>
class Weak {
public:
    Weak() noexcept = default;
    Weak(std::nullptr_t) noexcept {}
    Weak(T* object) noexcept : _block(object ? object->controlBlock() : nullptr), _object(object)
    {
        if (_block) _block->retainWeak();
    }
    Weak(const Ref<T>& ref) noexcept : Weak(ref.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Ref<U>& ref) noexcept : Weak(static_cast<T*>(ref.get())) {}
    Weak(const Weak& other) noexcept : _block(other._block), _object(other._object)
    {
        if (_block) _block->retainWeak();
    }
    Weak(Weak&& other) noexcept
        : _block(std::exchange(other._block, nullptr)), _object(std::exchange(other._object, nullptr)) {}
    ~Weak() { if (_block) _block->releaseWeak(); }

    Weak& operator=(Weak other) noexcept
    {
        std::swap(_block, other._block);
        std::swap(_object, other._object);
        return *this;
    }

    /// A strong reference, or null when the object is gone. Any thread.
    Ref<T> lock() const noexcept
    {
        if (!_block || !_block->tryRetain()) return nullptr;
        return Ref<T>::adopt(_object);
    }
    bool expired() const noexcept { return !_block || _block->strong.load(std::memory_order_acquire) <= 0; }
    /// The address it was made from, for identity comparisons only; never dereference it.
    const T* address() const noexcept { return _object; }

    friend bool operator==(const Weak& a, const Weak& b) noexcept { return a._object == b._object; }

private:
    detail::ControlBlock* _block = nullptr;
    T* _object = nullptr;
};

}  // namespace platform
