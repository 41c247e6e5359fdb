#pragma once

#include <cstdint>
#include <vector>

namespace qbtest {

/// Edits the bytes of an Ogg stream that a test made, so that it states what the test needs
/// (a rate, a length) and still passes the readers' page checks. Stateless; any thread.
class OggPageEditor {
public:
    /// Sets the sample rate in the stream's Vorbis identification header.
    static void setVorbisRate(std::vector<std::uint8_t>& bytes, std::uint32_t rate);
    /// Sets the granule position (the length in samples) of the stream's last page.
    static void setLastGranule(std::vector<std::uint8_t>& bytes, std::int64_t granule);
    /// Sets the granule position of every page that has one (every page after the headers
    /// that ends a packet) to `granule`, as encoders with a known fault write them; the last
    /// page's too unless `keepLast`.
    static void setAudioGranules(std::vector<std::uint8_t>& bytes, std::int64_t granule, bool keepLast = false);
    /// The start of every page, in order.
    static std::vector<std::size_t> pageStarts(const std::vector<std::uint8_t>& bytes);
    /// Recomputes the checksum of every page.
    static void reseal(std::vector<std::uint8_t>& bytes);
};

}  // namespace qbtest
