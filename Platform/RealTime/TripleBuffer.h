#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace platform::rt {

/// Hands the latest of a writer's values to one reader with neither ever waiting: three slots
/// whose roles (the writer's, the reader's and the one in between) are swapped by atomic
/// exchange. The writer fills its slot and publishes it; the reader takes the newest published
/// slot at the start of its cycle and reads it undisturbed until it takes another. Values in
/// between are skipped. The slots are made once (copies of the first value), so neither side
/// allocates afterwards. One writing and one reading thread; owned by the object whose value
/// it carries.
template <class T>
class TripleBuffer {
public:
    explicit TripleBuffer(const T& initial = T{}) : _slots{initial, initial, initial} {}
    TripleBuffer(const TripleBuffer&) = delete;
    TripleBuffer& operator=(const TripleBuffer&) = delete;

    /// The writer's slot, to fill before `publish`. Writer thread.
    T& writeSlot() noexcept { return _slots[_writer]; }
    /// Makes the writer's slot the newest value and gives the writer another slot, which holds
    /// an older value. Writer thread; wait-free.
    QB_REALTIME void publish() noexcept
    {
        _writer = _middle.exchange(_writer | kFresh, std::memory_order_acq_rel) & kIndex;
    }
    /// Takes the newest published value when there is one; answers whether it did. Reader
    /// thread; wait-free.
    QB_REALTIME bool takeLatest() noexcept
    {
        if ((_middle.load(std::memory_order_relaxed) & kFresh) == 0) return false;
        _reader = _middle.exchange(_reader, std::memory_order_acq_rel) & kIndex;
        return true;
    }
    /// The value the reader took last. Reader thread.
    const T& readSlot() const noexcept { return _slots[_reader]; }
    T& readSlot() noexcept { return _slots[_reader]; }

private:
    static constexpr std::uint32_t kIndex = 3;
    static constexpr std::uint32_t kFresh = 4;

    std::array<T, 3> _slots;
    std::uint32_t _writer = 0;                // writer thread
    std::atomic<std::uint32_t> _middle{1};
    std::uint32_t _reader = 2;                // reader thread
};

}  // namespace platform::rt
