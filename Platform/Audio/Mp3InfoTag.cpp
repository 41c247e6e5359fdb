#include "Platform/Audio/Mp3InfoTag.h"

#include <array>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr std::int64_t kId3HeaderBytes = 10;
// ID3v2 tags in a row that are passed over (a file re-tagged by several programs).
constexpr int kMaxId3Tags = 8;
constexpr std::size_t kFrameHeaderBytes = 4;
// Xing fields: marker, flags, then the optional frame count, byte count, table and quality.
constexpr std::uint32_t kHasFrames = 0x1;
constexpr std::uint32_t kHasBytes = 0x2;
constexpr std::uint32_t kHasTable = 0x4;
constexpr std::uint32_t kHasQuality = 0x8;
constexpr std::size_t kTableBytes = 100;
// The LAME extension: a 9-byte encoder name and 12 bytes of levels and settings before the
// delay and padding, 12 bits each.
constexpr std::size_t kDelayOffsetInExtension = 21;

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// Reads exactly `count` bytes at `position`; false when fewer are there.
bool readExactly(const ByteSource& source, std::int64_t position, std::uint8_t* buffer, std::int64_t count)
{
    while (count > 0) {
        const std::int64_t got = source.read(source.context, position, buffer, count);
        if (got <= 0 || got > count) return false;
        position += got;
        buffer += got;
        count -= got;
    }
    return true;
}

// Where the audio begins: past the ID3v2 tags at the start, if any.
std::int64_t audioStart(const ByteSource& source)
{
    std::int64_t position = 0;
    for (int tag = 0; tag < kMaxId3Tags; ++tag) {
        std::array<std::uint8_t, kId3HeaderBytes> header{};
        if (!readExactly(source, position, header.data(), kId3HeaderBytes) || std::memcmp(header.data(), "ID3", 3) != 0)
            break;
        std::int64_t size = 0;
        for (int i = 6; i < 10; ++i) {
            if (header[std::size_t(i)] & 0x80) return position;   // not a synchsafe size: no tag
            size = size << 7 | header[std::size_t(i)];
        }
        const bool hasFooter = (header[5] & 0x10) != 0;
        position += kId3HeaderBytes + size + (hasFooter ? kId3HeaderBytes : 0);
    }
    return position;
}

struct FrameHeader {
    int samplesPerFrame = 0;
    int sampleRate = 0;
    std::size_t sideInfoBytes = 0;   // between the header and the Xing marker
};

// A Layer III frame header at `bytes`, or nothing.
std::optional<FrameHeader> frameHeader(const std::uint8_t* bytes)
{
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (bytes[1] >> 3) & 3;   // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layer = (bytes[1] >> 1) & 3;     // 1: Layer III
    const int bitRate = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitRate == 0 || bitRate == 15 || rateIndex == 3) return std::nullopt;
    constexpr int kMpeg1Rates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const bool mono = (bytes[3] >> 6) == 3;
    FrameHeader header;
    header.samplesPerFrame = mpeg1 ? 1152 : 576;
    header.sampleRate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    header.sideInfoBytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return header;
}

// The tag in the frame at `frame` (the frame header and what follows it), or nothing.
std::optional<Mp3InfoTag> tagInFrame(const std::uint8_t* frame, std::size_t available)
{
    const std::optional<FrameHeader> header = frameHeader(frame);
    if (!header) return std::nullopt;
    std::size_t at = kFrameHeaderBytes + header->sideInfoBytes;
    if (at + 8 > available) return std::nullopt;
    if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0) return std::nullopt;
    const std::uint32_t flags = bigEndian32(frame + at + 4);
    at += 8;
    if (!(flags & kHasFrames) || at + 4 > available) return std::nullopt;
    Mp3InfoTag tag;
    tag.audioFrames = bigEndian32(frame + at);
    tag.samplesPerFrame = header->samplesPerFrame;
    tag.sampleRate = header->sampleRate;
    at += 4;
    if (flags & kHasBytes) at += 4;
    if (flags & kHasTable) at += kTableBytes;
    if (flags & kHasQuality) at += 4;
    if (at + kDelayOffsetInExtension + 3 > available) return std::nullopt;
    const std::uint8_t* delays = frame + at + kDelayOffsetInExtension;
    tag.encoderDelay = int(delays[0]) << 4 | delays[1] >> 4;
    tag.endPadding = (int(delays[1]) & 0x0F) << 8 | delays[2];
    if (tag.encodedSamples() < 0) return std::nullopt;
    return tag;
}

}  // namespace

std::optional<Mp3InfoTag> Mp3InfoTag::read(const ByteSource& source)
{
    if (!source.read) return std::nullopt;
    const std::int64_t start = audioStart(source);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSearchBytes));
    std::int64_t held = 0;
    while (held < kSearchBytes) {
        const std::int64_t got = source.read(source.context, start + held, bytes.data() + held, kSearchBytes - held);
        if (got <= 0 || got > kSearchBytes - held) break;
        held += got;
    }
    // The Info frame is the first frame; bytes of junk before it are passed over.
    for (std::size_t at = 0; at + kFrameHeaderBytes <= std::size_t(held); ++at) {
        if (!frameHeader(bytes.data() + at)) continue;
        return tagInFrame(bytes.data() + at, std::size_t(held) - at);
    }
    return std::nullopt;
}

}  // namespace platform
