#pragma once
#include <cstddef>
#include <cstdint>

/// The file utility of the preset reader: the size of a file and a read of it whole, through
/// the C library. Blocks on the file system: control thread only.
class SBFileio {
public:
    /// The file's length in bytes; 0 when it cannot be opened.
    static std::size_t fileSize(const char* path) noexcept;
    /// Reads `length` bytes of the file into `buffer`; false when the path or the buffer is
    /// missing, the path has at most one character, or the file cannot be opened or read so far.
    static bool readWhole(const char* path, std::uint8_t* buffer, std::size_t length) noexcept;
};
