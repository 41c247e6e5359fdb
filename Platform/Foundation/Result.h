#pragma once
#include "Platform/Foundation/Error.h"

#include <utility>
#include <variant>

namespace platform {

/// A value read from outside input, or the error that names the input and the fault.
template <class T>
class Result {
public:
    Result(T value) : _state(std::move(value)) {}          // NOLINT: implicit by design
    Result(Error error) : _state(std::move(error)) {}      // NOLINT: implicit by design

    bool ok() const noexcept { return std::holds_alternative<T>(_state); }
    explicit operator bool() const noexcept { return ok(); }
    T& value() & { return std::get<T>(_state); }
    const T& value() const& { return std::get<T>(_state); }
    T&& value() && { return std::get<T>(std::move(_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<Error>(_state); }

private:
    std::variant<T, Error> _state;
};

/// The result of an operation that gives nothing back but may fail.
class VoidResult {
public:
    VoidResult() = default;
    VoidResult(Error error) : _error(std::move(error)), _failed(true) {}  // NOLINT: implicit by design
    bool ok() const noexcept { return !_failed; }
    explicit operator bool() const noexcept { return ok(); }
    const Error& error() const noexcept { return _error; }

private:
    Error _error;
    bool _failed = false;
};

}  // namespace platform
