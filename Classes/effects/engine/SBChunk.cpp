/*
 * Reads and writes a byte array as little-endian 32-bit words, with one position, counted in
 * words, for both. Reads pass through take(), whose first failure is latched with its word, after
 * which they return 0 or an empty string. Writes pass through put(), which moves the position even
 * when it stores nothing, so writing into a counter() chunk first measures the space needed.
 */
#include "Classes/effects/engine/SBChunk.h"

#include <bit>
#include <cstring>

namespace {

std::uint32_t fromLittleEndian(std::uint32_t word) noexcept
{
    // Swapping undoes itself, so writeInt() uses this for the way out too.
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(word);
    return word;
}

}  // namespace

SBChunk::SBChunk(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}

SBChunk SBChunk::counter()
{
    SBChunk chunk;
    chunk.m_countOnly = true;
    return chunk;
}

bool SBChunk::take(std::size_t words) noexcept
{
    // Testing words first keeps the subtraction from wrapping below 0.
    if (!m_failed && words <= wordCount() && m_position <= wordCount() - words) return true;
    if (!m_failed) {
        m_failed = true;
        m_faultWord = m_position;
    }
    return false;
}

std::int32_t SBChunk::readInt() noexcept
{
    if (!take(1)) return 0;
    std::uint32_t word = 0;
    std::memcpy(&word, m_data.data() + m_position * 4, 4);
    ++m_position;
    return static_cast<std::int32_t>(fromLittleEndian(word));
}

float SBChunk::readFloat() noexcept
{
    return std::bit_cast<float>(readInt());
}

std::string SBChunk::readString()
{
    const std::size_t start = m_position;
    const std::int32_t length = readInt();
    if (length <= 0 || m_failed) {
        // A negative length is a fault, reported at the length word itself; 0 is a valid empty
        // string.
        if (length < 0 && !m_failed) {
            m_failed = true;
            m_faultWord = start;
        }
        return {};
    }
    // Text fills whole words: 5 bytes take 2, plus the one for the length.
    const std::size_t words = (static_cast<std::size_t>(length) + 3) / 4;
    if (!take(words)) return {};
    std::string text(reinterpret_cast<const char*>(m_data.data() + m_position * 4), static_cast<std::size_t>(length));
    m_position += words;
    return text;
}

void SBChunk::unread() noexcept
{
    // Steps back one word but leaves a latched failure in place.
    if (m_position > 0) --m_position;
}

void SBChunk::put(const void* source, std::size_t size) noexcept
{
    const std::size_t words = (size + 3) / 4;
    // Copies only the bytes given, so the padding of the last word keeps what the array held.
    if (!m_countOnly && m_position + words <= wordCount())
        std::memcpy(m_data.data() + m_position * 4, source, size);
    m_position += words;
}

void SBChunk::writeInt(std::int32_t value) noexcept
{
    const std::uint32_t word = fromLittleEndian(static_cast<std::uint32_t>(value));
    put(&word, 4);
}

void SBChunk::writeFloat(float value) noexcept
{
    writeInt(std::bit_cast<std::int32_t>(value));
}

void SBChunk::writeString(const std::string& text) noexcept
{
    writeInt(static_cast<std::int32_t>(text.size()));
    if (!text.empty()) put(text.data(), text.size());
}
