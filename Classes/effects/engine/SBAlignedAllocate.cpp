/*
 * Allocates more than asked, rounds the address up and keeps the raw pointer just below the block,
 * where the free function finds what std::free needs.
 */
#include "Classes/effects/engine/SBAlignedAllocate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The address the system gave is kept in the 8 bytes before the aligned block.
void* SBAlignedAllocate(std::size_t size, std::size_t alignment) noexcept
{
    void* raw = std::malloc(size + alignment + 7);
    if (!raw) return nullptr;
    // Leaves a gap of 8 to alignment + 7 bytes before the block: with alignment 16, raw 0x1008
    // gives 0x1010.
    const auto aligned = (reinterpret_cast<std::uintptr_t>(raw) + alignment + 7) & ~(std::uintptr_t{alignment} - 1);
    auto* block = reinterpret_cast<unsigned char*>(aligned);
    std::memcpy(block - sizeof(void*), &raw, sizeof(void*));
    return block;
}

void SBAlignedFree(void* block) noexcept
{
    if (!block) return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
    std::free(raw);
}
