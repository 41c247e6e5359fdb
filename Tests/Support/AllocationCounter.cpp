/*
 * Replaces the global operator new and delete with versions over malloc and free that count the
 * requests made on audio threads. The forms of new end in one of two helpers, which count, tell
 * AllocationWatch of the size and only then allocate. An AllocationCounter keeps no tally of its
 * own: it remembers the process-wide total at its making and subtracts that later, so several may
 * live at once.
 */
#include "Support/AllocationCounter.h"

#include "Support/AllocationWatch.h"

#include "Platform/RealTime/AudioThreadScope.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed order is enough for a bare tally, as no other data is published through it.
std::atomic<std::uint64_t> g_audioThreadAllocations{0};

// Render entry points check, in every test binary, that they run on a flagged thread: work on
// an unflagged thread would escape the count.
[[maybe_unused]] const bool g_audioThreadChecksOn = (platform::rt::setAudioThreadChecksEnabled(true), true);

void* allocate(std::size_t size)
{
    // Counted before malloc is asked, so a request that then fails is counted too.
    if (platform::rt::isAudioThread()) g_audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    qbtest::AllocationWatch::requested(size);
    // malloc(0) may return null, which would read below as being out of memory.
    if (size == 0) size = 1;
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (platform::rt::isAudioThread()) g_audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    qbtest::AllocationWatch::requested(size);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes
    // aligned to 64 become (100 + 63) / 64 * 64 = 128.
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
    throw std::bad_alloc();
}

}  // namespace

// The replacements every test binary links, so that render-thread allocations are seen.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Goes through the counting path as well and turns its exception into the null this form
    // promises.
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
// free also takes blocks from aligned_alloc, so the aligned forms need no path of their own.
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace qbtest {

AllocationCounter::AllocationCounter() noexcept : _start(total()) {}

std::uint64_t AllocationCounter::count() const noexcept { return total() - _start; }

std::uint64_t AllocationCounter::total() noexcept { return g_audioThreadAllocations.load(std::memory_order_relaxed); }

}  // namespace qbtest
