#pragma once
#include <cstdint>

namespace platform {

/// Random-access reading of bytes that a decoder opens instead of a file: a read at a byte
/// position and the total size. The functions run on the decoder's thread.
struct ByteSource {
    /// Reads up to `count` bytes at `position` into `buffer`: the bytes read, 0 at the end,
    /// or a negative number on failure.
    using ReadFunction = std::int64_t (*)(void* context, std::int64_t position, void* buffer, std::int64_t count);
    /// The size in bytes, or a negative number when unknown.
    using SizeFunction = std::int64_t (*)(void* context);

    ReadFunction read = nullptr;
    SizeFunction size = nullptr;
    void* context = nullptr;
};

}  // namespace platform
