#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// A reader and writer of 32-bit little-endian words: the format of effect preset files and of
/// the modulators' own chunk layouts. A reader never reads outside its data: a read past the
/// end answers 0 and marks the chunk failed at that word, and a string whose length runs past
/// the data fails it the same way. A writer runs twice, first counting the words, then into a
/// buffer of that size (write()). Thread of its user; preset files are read on the control
/// thread before the render thread sees the host.
class SBChunk {
public:
    static constexpr std::int32_t kInitialFormatId = 26453978;

    /// A reader over `bytes` (whole words; a trailing partial word is not read).
    explicit SBChunk(std::vector<std::uint8_t> bytes);
    /// A counting writer: writes only advance the position.
    static SBChunk counter();

    /// Runs `fields(chunk)` once counting and once writing; answers the written bytes.
    template <class Fields>
    static std::vector<std::uint8_t> write(Fields&& fields)
    {
        SBChunk counting = counter();
        fields(counting);
        SBChunk writing(std::vector<std::uint8_t>(counting.position() * 4, 0));
        writing.m_countOnly = false;
        fields(writing);
        return std::move(writing.m_data);
    }

    std::int32_t readInt() noexcept;
    float readFloat() noexcept;
    /// A length word, then that many bytes padded to whole words; a length of 0 gives an empty
    /// text. A negative length or one past the data fails the chunk.
    std::string readString();
    /// Steps back one word.
    void unread() noexcept;

    void writeInt(std::int32_t value) noexcept;
    void writeFloat(float value) noexcept;
    /// A length word, then the text's bytes padded to whole words.
    void writeString(const std::string& text) noexcept;

    /// The word index of the next read or write.
    std::size_t position() const noexcept { return m_position; }
    void setPosition(std::size_t word) noexcept { m_position = word; }
    std::size_t wordCount() const noexcept { return m_data.size() / 4; }
    /// Whether a read ran past the data; faultWord() is where the first one began.
    bool failed() const noexcept { return m_failed; }
    std::size_t faultWord() const noexcept { return m_faultWord; }

    std::int32_t formatId = kInitialFormatId;
    std::int32_t headerWord1 = 0;
    float tempo = 120.0f;
    float sampleRate = 44100.0f;
    std::int32_t headerVersion = 0;

private:
    SBChunk() = default;
    bool take(std::size_t words) noexcept;
    void put(const void* source, std::size_t size) noexcept;

    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
    bool m_countOnly = false;
    bool m_failed = false;
    std::size_t m_faultWord = 0;
};
