/*
 * Patches fields of an Ogg stream in place, at fixed offsets within its pages. The setters find
 * their target through the page walk or a search for the Vorbis header, overwrite bytes without
 * changing the length, then recompute the page checksums, since a reader rejects a page whose
 * checksum no longer fits. Input without a matching page or header is left as it was.
 */
#include "Support/OggPageEditor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qbtest {

namespace {

constexpr std::size_t kHeaderBytes = 27;

// The Ogg checksum: CRC-32 with polynomial 0x04c11db7, unreflected, starting at 0.
std::uint32_t checksum(const std::uint8_t* data, std::size_t size)
{
    // Entry i is the remainder for the top byte i, worked out bit by bit once, so that the loop
    // below can take a whole byte per step.
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit) value = value & 0x80000000u ? (value << 1) ^ 0x04c11db7u : value << 1;
            entries[i] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

// Needs the page's header and its whole segment table within `bytes`. The table's entries add up
// to the body: a page with segments 255 and 10 takes 27 + 2 + 265 = 294 bytes.
std::size_t pageSize(const std::vector<std::uint8_t>& bytes, std::size_t start)
{
    const std::size_t segments = bytes[start + 26];
    std::size_t size = kHeaderBytes + segments;
    for (std::size_t i = 0; i < segments; ++i) size += bytes[start + kHeaderBytes + i];
    return size;
}

void putLittleEndian(std::uint8_t* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

}  // namespace

std::vector<std::size_t> OggPageEditor::pageStarts(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::size_t> starts;
    // The walk ends at the first place without a full header, the capture pattern or a full
    // segment table. These checks come before pageSize() reads the table. The last page's body may
    // still run past the end.
    for (std::size_t at = 0; at + kHeaderBytes <= bytes.size() && std::memcmp(&bytes[at], "OggS", 4) == 0 &&
                             at + kHeaderBytes + bytes[at + 26] <= bytes.size();
         at += pageSize(bytes, at))
        starts.push_back(at);
    return starts;
}

void OggPageEditor::reseal(std::vector<std::uint8_t>& bytes)
{
    for (const std::size_t start : pageStarts(bytes)) {
        // Cut to the bytes present, as a last page may state more than the stream holds.
        const std::size_t size = std::min(pageSize(bytes, start), bytes.size() - start);
        // The checksum is defined over the page with its own field zero, so the field is cleared
        // before it is computed.
        putLittleEndian(&bytes[start + 22], 0, 4);
        putLittleEndian(&bytes[start + 22], checksum(&bytes[start], size), 4);
    }
}

void OggPageEditor::setVorbisRate(std::vector<std::uint8_t>& bytes, std::uint32_t rate)
{
    static constexpr std::uint8_t kIdentification[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    const auto header = std::search(bytes.begin(), bytes.end(), std::begin(kIdentification), std::end(kIdentification));
    // The rate ends at 12 + 4 = 16 bytes from the packet's start. A failed search gives the end, a
    // distance of 0, and returns here too.
    if (bytes.end() - header < 16) return;
    // Packet type and name (7 bytes), version (4), channels (1), then the rate.
    putLittleEndian(&*(header + 12), rate, 4);
    reseal(bytes);
}

void OggPageEditor::setLastGranule(std::vector<std::uint8_t>& bytes, std::int64_t granule)
{
    const auto starts = pageStarts(bytes);
    if (starts.empty()) return;
    putLittleEndian(&bytes[starts.back() + 6], std::uint64_t(granule), 8);
    reseal(bytes);
}

void OggPageEditor::setAudioGranules(std::vector<std::uint8_t>& bytes, std::int64_t granule, bool keepLast)
{
    std::vector<std::size_t> starts = pageStarts(bytes);
    if (keepLast && !starts.empty()) starts.pop_back();
    for (const std::size_t start : starts) {
        std::int64_t stated = 0;
        for (int i = 7; i >= 0; --i) stated = stated << 8 | bytes[start + 6 + std::size_t(i)];
        // Leaves out pages that state 0, as header pages do, and -1, the mark of a page on which
        // no packet ends.
        if (stated > 0) putLittleEndian(&bytes[start + 6], std::uint64_t(granule), 8);
    }
    reseal(bytes);
}

}  // namespace qbtest
