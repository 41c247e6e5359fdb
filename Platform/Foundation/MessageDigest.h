#pragma once
#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform {

/// Digests of byte strings that name or check data (not for secrets: MD5 is broken for those).
/// Class operations only; any thread but the render thread.
class PLATFORM_API MessageDigest {
public:
    MessageDigest() = delete;

    /// The MD5 of `bytes` as 32 lower-case hex digits.
    static std::string md5Hex(std::string_view bytes);
};

}  // namespace platform
