/*
 * Checks a serialiser that stores integers, floats and strings as 32-bit little-endian words, and
 * the reader that walks over them. Writing goes through a callback that receives the chunk;
 * reading moves a word position forward and remembers the first fault instead of throwing.
 */
#include "Classes/effects/engine/SBChunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Builds the expected bytes independently of the host's byte order: the lowest byte goes first, so
// 5 becomes 05 00 00 00.
std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t v : values)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    return bytes;
}

}  // namespace

TEST(SBChunkTest, WritesLittleEndianWordsInTwoPasses) {
    const std::vector<std::uint8_t> bytes = SBChunk::write([](SBChunk& chunk) {
        chunk.writeInt(26101977);
        chunk.writeFloat(0.5f);
        chunk.writeString("Hello");
        chunk.writeInt(-1);
    });
    // A string is its byte length followed by its characters padded with zeros to whole words: 5,
    // then "Hell", then "o" and three zero bytes.
    EXPECT_EQ(bytes, words({26101977u, 0x3f000000u, 5u, 0x6c6c6548u, 0x0000006fu, 0xffffffffu}));
}

TEST(SBChunkTest, ReadsBackWhatItWrote) {
    SBChunk chunk(SBChunk::write([](SBChunk& c) {
        c.writeFloat(-2.25f);
        c.writeString("");
        c.writeString("Wobbelbass");
        c.writeInt(7);
    }));
    // One word for the float, one for the empty string (its length alone), 1 + 3 for the ten
    // characters, and one for the integer.
    EXPECT_EQ(chunk.wordCount(), 7u);
    EXPECT_EQ(chunk.readFloat(), -2.25f);
    EXPECT_EQ(chunk.readString(), "");
    EXPECT_EQ(chunk.readString(), "Wobbelbass");
    EXPECT_EQ(chunk.readInt(), 7);
    EXPECT_FALSE(chunk.failed());
    // Steps back one word, from 7 to 6, so the same integer can be read again.
    chunk.unread();
    EXPECT_EQ(chunk.readInt(), 7);
    EXPECT_EQ(chunk.position(), 7u);
}

TEST(SBChunkTest, AReadPastTheEndAnswersZeroAndMarksWhere) {
    std::vector<std::uint8_t> bytes = words({1u, 2u});
    bytes.push_back(0x7f);  // a partial word is not read
    SBChunk chunk(bytes);
    EXPECT_EQ(chunk.readInt(), 1);
    EXPECT_EQ(chunk.readInt(), 2);
    EXPECT_EQ(chunk.readInt(), 0);
    EXPECT_TRUE(chunk.failed());
    EXPECT_EQ(chunk.faultWord(), 2u);
    EXPECT_EQ(chunk.readFloat(), 0.0f);
    EXPECT_EQ(chunk.faultWord(), 2u);  // the first fault is kept
}

TEST(SBChunkTest, StringLengthsPastTheDataFail) {
    struct Case {
        std::uint32_t length;
        bool fails;
    };
    // Two words of text follow the length, so 8 bytes fit and 9 would need a third word. The huge
    // lengths check that rounding up to whole words does not wrap round to a small size.
    for (const Case c : {Case{8, false}, Case{9, true}, Case{0x7fffffffu, true}, Case{0xffffffffu, true},
                         Case{0x80000000u, true}}) {
        SBChunk chunk(words({c.length, 0x41414141u, 0x41414141u}));
        const std::string text = chunk.readString();
        EXPECT_EQ(chunk.failed(), c.fails) << c.length;
        if (c.fails) {
            // Lengths with the top bit set are negative as signed integers and are marked at the
            // length word itself, 0; the others are marked at word 1, where the text begins.
            EXPECT_EQ(chunk.faultWord(), c.length > 0x7fffffffu ? 0u : 1u) << c.length;
            EXPECT_TRUE(text.empty());
        } else {
            EXPECT_EQ(text, "AAAAAAAA");
        }
    }
}
