#pragma once
#include "Platform/Audio/ByteSource.h"

#include <cstdint>
#include <optional>

namespace platform {

/// Walks the pages of an Ogg stream read through a ByteSource, first to last, reading only
/// their headers. The first page is searched for in the first kMaxLeadingBytes (a foreign
/// tag may stand in front); bytes between pages and damaged page headers are passed over to
/// the next capture pattern. Used by one thread at a time.
class OggPages {
public:
    /// Bytes before the first page that are searched for it.
    static constexpr std::int64_t kMaxLeadingBytes = 1 << 20;

    struct Page {
        std::int64_t position = 0;    ///< of its capture pattern in the source
        std::int64_t size = 0;        ///< header, segment table and body, in bytes
        std::int64_t body = 0;        ///< where its body begins in the source
        bool beginsStream = false;    ///< the first page of a logical stream
        std::int64_t granule = -1;    ///< as stated: -1 when no packet ends on the page
        std::uint32_t serial = 0;     ///< of the logical stream it belongs to
        std::uint32_t packetsEnded = 0;
    };

    /// Pages of the first `size` bytes of `source`.
    OggPages(const ByteSource& source, std::int64_t size);

    /// The next page; nothing at the end of the data.
    std::optional<Page> next();

private:
    std::int64_t findCapture(std::int64_t from, std::int64_t limit) const;
    bool readFully(std::int64_t position, void* buffer, std::int64_t count) const;

    ByteSource _source;
    std::int64_t _size;
    std::int64_t _position;
};

}  // namespace platform
