#include "Platform/RealTime/RenderEpoch.h"

#include "Platform/RealTime/YieldingLock.h"

namespace platform::rt {

void RenderEpoch::synchronize() const noexcept
{
    const std::uint64_t cycle = _cycles.load(std::memory_order_seq_cst);
    if ((cycle & 1u) == 0) return;   // no cycle running: the next one reads what was published
    YieldingBackoff backoff;
    while (_cycles.load(std::memory_order_acquire) == cycle) backoff.pause();
}

}  // namespace platform::rt
