#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform::rt {

/// A record of plain data that one thread writes and other threads read whole, never torn,
/// without a lock (a sequence lock over atomic words). The writer never waits; a reader that
/// meets a write in progress either retries (load) or keeps its previous copy (tryLoad, for
/// the render thread). Owned by the object whose data it carries; each record has
/// exactly one writing thread.
template <class T>
class SequenceLockedRecord {
    static_assert(std::is_trivially_copyable_v<T>, "the record is copied bytewise");

public:
    explicit SequenceLockedRecord(const T& initial = T{}) noexcept { store(initial); }
    SequenceLockedRecord(const SequenceLockedRecord&) = delete;
    SequenceLockedRecord& operator=(const SequenceLockedRecord&) = delete;

    /// Publishes `value`. Only the record's one writer calls this; never blocks.
    QB_REALTIME void store(const T& value) noexcept
    {
        std::array<std::uint64_t, kWords> words{};
        std::memcpy(words.data(), &value, sizeof(T));
        const std::uint32_t sequence = _sequence.load(std::memory_order_relaxed);
        _sequence.store(sequence + 1, std::memory_order_relaxed);   // odd: a write is in progress
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < kWords; ++i) _words[i].store(words[i], std::memory_order_relaxed);
        _sequence.store(sequence + 2, std::memory_order_release);
    }

    /// Copies the last published value into `out` and answers true; answers false and leaves
    /// `out` as it was when a write is in progress. Never blocks; any reading thread.
    QB_REALTIME bool tryLoad(T& out) const noexcept
    {
        const std::uint32_t before = _sequence.load(std::memory_order_acquire);
        if (before & 1u) return false;
        std::array<std::uint64_t, kWords> words;
        for (std::size_t i = 0; i < kWords; ++i) words[i] = _words[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (_sequence.load(std::memory_order_relaxed) != before) return false;
        std::memcpy(static_cast<void*>(&out), words.data(), sizeof(T));
        return true;
    }

    /// The last published value; retries while a write is in progress. Not for the render
    /// thread.
    T load() const noexcept
    {
        T value{};
        while (!tryLoad(value)) {
        }
        return value;
    }

private:
    static constexpr std::size_t kWords = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

    std::atomic<std::uint32_t> _sequence{0};
    std::array<std::atomic<std::uint64_t>, kWords> _words{};
};

}  // namespace platform::rt
