#include "Platform/Media/PhotoAsset.h"

#include <cstdio>

namespace platform {

std::string PhotoAsset::localIdentifierFor(const std::string& path)
{
    // FNV-1a: the same file keeps its identifier across runs, so stored references find it.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace platform
