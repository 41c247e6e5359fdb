#pragma once
#include <cstddef>

/// `size` bytes at an address that is a multiple of `alignment` (a power of two, at least 8),
/// or null when memory is short. Not on the render thread.
void* SBAlignedAllocate(std::size_t size, std::size_t alignment) noexcept;
/// Frees a block from SBAlignedAllocate; nothing for null.
void SBAlignedFree(void* block) noexcept;
