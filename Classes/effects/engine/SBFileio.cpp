/*
 * Opens and closes the file within each call, so no handle outlives it.
 */
#include "Classes/effects/engine/SBFileio.h"

#include <cstdio>
#include <cstring>

std::size_t SBFileio::fileSize(const char* path) noexcept
{
    if (!path) return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::fclose(file);
    // ftell's -1 on failure becomes 0 here, like an empty file.
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool SBFileio::readWhole(const char* path, std::uint8_t* buffer, std::size_t length) noexcept
{
    if (!path || !buffer || std::strlen(path) <= 1) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const std::size_t read = std::fread(buffer, 1, length, file);
    std::fclose(file);
    // A longer file still succeeds with its first `length` bytes.
    return read == length;
}
