/*
 * Steps through Ogg pages by reading each header and its segment table, then jumping over the body
 * by the size these state. Where no usable header stands at the cursor, next() scans forward for
 * the next capture pattern. _position is the cursor, and once it is -1 the walk has ended for
 * good.
 */
#include "Platform/Audio/OggPages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::int64_t kPageHeaderBytes = 27;
constexpr std::uint8_t kBeginningOfStream = 0x02;

// The last byte is taken first and shifted up: the bytes 01 02 give 0x0201, or 513.
std::uint64_t littleEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

// findCapture() reads through _source, so _position must stay declared after it.
OggPages::OggPages(const ByteSource& source, std::int64_t size)
    : _source(source), _size(size), _position(findCapture(0, std::min(size, kMaxLeadingBytes)))
{
}

std::optional<OggPages::Page> OggPages::next()
{
    // Room for the largest header: one byte counts the segments, so the table has at most 255
    // entries.
    std::array<std::uint8_t, kPageHeaderBytes + 255> header{};
    while (_position >= 0 && _position + kPageHeaderBytes <= _size) {
        if (!readFully(_position, header.data(), kPageHeaderBytes)) break;
        const std::size_t segments = header[26];
        if (std::memcmp(header.data(), "OggS", 4) != 0 || header[4] != 0 ||
            !readFully(_position + kPageHeaderBytes, header.data() + kPageHeaderBytes, std::int64_t(segments))) {
            // Starting one byte further on keeps the search from finding the same bad header
            // again.
            _position = findCapture(_position + 1, _size);
            continue;
        }
        Page page;
        page.position = _position;
        page.beginsStream = (header[5] & kBeginningOfStream) != 0;
        page.granule = std::int64_t(littleEndian(&header[6], 8));
        page.serial = std::uint32_t(littleEndian(&header[14], 4));
        std::int64_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::uint8_t lacing = header[std::size_t(kPageHeaderBytes) + i];
            body += lacing;
            // A value of 255 means the packet goes on. A 600-byte packet is laced 255, 255, 90 and
            // a 510-byte one 255, 255, 0, so each adds one here.
            if (lacing < 255) ++page.packetsEnded;
        }
        page.size = kPageHeaderBytes + std::int64_t(segments) + body;
        page.body = _position + kPageHeaderBytes + std::int64_t(segments);
        _position += page.size;
        return page;
    }
    _position = -1;
    return std::nullopt;
}

// The position of the next capture pattern "OggS" in [from, limit), or -1.
std::int64_t OggPages::findCapture(std::int64_t from, std::int64_t limit) const
{
    std::array<std::uint8_t, 65536> block{};
    while (from + 4 <= limit) {
        const auto count = std::min<std::int64_t>(std::int64_t(block.size()), limit - from);
        const std::int64_t read = _source.read(_source.context, from, block.data(), count);
        if (read < 4) return -1;
        for (std::int64_t i = 0; i + 4 <= read; ++i)
            if (std::memcmp(block.data() + i, "OggS", 4) == 0) return from + i;
        // Keeps the last three bytes for the next block, so a pattern split between two blocks is
        // still found.
        from += read - 3;
    }
    return -1;
}

// Reads exactly `count` bytes at `position`; false when the source has fewer.
bool OggPages::readFully(std::int64_t position, void* buffer, std::int64_t count) const
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        // A source may hand over fewer bytes than asked for, hence the loop.
        const std::int64_t read = _source.read(_source.context, position, bytes, count);
        if (read <= 0) return false;
        position += read;
        bytes += read;
        count -= read;
    }
    return true;
}

}  // namespace platform
