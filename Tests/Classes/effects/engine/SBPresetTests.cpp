/*
 * Checks the reader, writer and clamping of presets by working on the bytes themselves. The usual
 * path starts with a fixture preset, which SBPresetWriter turns into bytes; a test overwrites a
 * word or cuts the end, and SBPresetReader answers with loaded, unreadable, otherEffect or faulty.
 * Where a fault is passed in, the word and reason it reports are checked too. The word positions
 * used here rest on the layout the fixture produces, so a change to the fixture or to the written
 * order moves them.
 */
#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBPreset.h"
#include "Classes/effects/engine/SBPresetReader.h"
#include "Classes/effects/engine/SBPresetWriter.h"

#include "Support/PresetFixtures.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using qbtest::everyFieldPreset;

namespace {

// The fault pointer may stay null when the answer alone matters. The preset is filled in place, so
// the caller can compare its fields after a loaded answer.
SBPresetAnswer readBytes(const std::vector<std::uint8_t>& bytes, std::int32_t type, SBPreset& preset,
                         SBPresetFault* fault = nullptr) {
    SBChunk chunk(bytes);
    return SBPresetReader::read(chunk, type, preset, fault);
}

// Type 24 is the one the unchanged fixture loads under, so a different answer comes from what the
// test altered. Passing -1 accepts a preset of any type.
SBPresetAnswer answerOf(const std::vector<std::uint8_t>& bytes, std::int32_t type = 24) {
    SBPreset preset;
    return readBytes(bytes, type, preset);
}

// Stores the lowest byte first, whatever the machine's own order: 0x10000 becomes the bytes 0, 0,
// 1, 0. The word must lie wholly inside the vector, as nothing checks the index.
void setWord(std::vector<std::uint8_t>& bytes, std::size_t word, std::uint32_t value) {
    for (int b = 0; b < 4; ++b) bytes[word * 4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
}

// The written form depends on the preset's bodyVersion, so the same fixture gives different
// layouts for 4303 and 4306.
std::vector<std::uint8_t> fileOf(const SBPreset& preset) { return SBPresetWriter::write(preset); }

// Word offsets after the nine header words.
constexpr std::size_t kTypeWord = 10;
// Five base values fill words 11 to 15, which puts the bypass at kBaseWord + 5, word 16.
constexpr std::size_t kBaseWord = 11;

// The first word holding `value`.
std::size_t wordOf(const std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    // Steps through aligned words and stops at the first match, so a value that also occurs
    // earlier as ordinary data would be found there instead. Up to three spare bytes at the end
    // are not looked at.
    for (std::size_t w = 0; w < bytes.size() / 4; ++w) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) word |= std::uint32_t{bytes[w * 4 + static_cast<std::size_t>(b)]} << (8 * b);
        if (word == value) return w;
    }
    // The byte count serves as "not found", since it lies beyond the last word index of any vector
    // that isn't empty. It is not a usable word offset, so a caller should check the result before
    // indexing with it.
    return bytes.size();
}

}  // namespace

// The parameter is the body version to write and read back.
class SBPresetVersionTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SBPresetVersionTest, EachBodyVersionCarriesItsFields) {
    // A version drops the fields it has no room for, so the preset read back is compared with
    // carriedFields(written) and not with the written preset itself. The whole struct is compared,
    // so fields that were not carried must come back with the values carriedFields gives them.
    const SBPreset written = everyFieldPreset(GetParam());
    SBPreset read;
    ASSERT_EQ(readBytes(fileOf(written), 24, read), SBPresetAnswer::loaded);
    EXPECT_EQ(read, qbtest::carriedFields(written));
}

// 4299 lies below the first version that adds a field, and 4400 lies above 4306, the last that
// does. Both ends must still load.
INSTANTIATE_TEST_SUITE_P(Versions, SBPresetVersionTest,
                         ::testing::Values(4299, 4300, 4301, 4302, 4303, 4304, 4305, 4306, 4400));

// Fields mostly accumulate with the version: quantise from 4301, name from 4303, steps from 4304,
// bypass from 4305 and the divider from 4306. Glide tables are the exception, present in 4302 and
// 4303 and gone again once steps arrive. A test for "at least 4302" would therefore be wrong for
// them.
TEST(SBPresetTest, WhatEachVersionCarries) {
    struct Case {
        std::int32_t version;
        bool quantise, glide, name, steps, bypass, divider;
    };
    // 9999 must behave like 4306 and -4 like 4300, so unknown versions fall to the nearest end of
    // the range.
    for (const Case c : {Case{4300, false, false, false, false, false, false}, Case{4301, true, false, false, false, false, false},
                         Case{4302, true, true, false, false, false, false}, Case{4303, true, true, true, false, false, false},
                         Case{4304, true, false, true, true, false, false}, Case{4305, true, false, true, true, true, false},
                         Case{4306, true, false, true, true, true, true}, Case{9999, true, false, true, true, true, true},
                         Case{-4, false, false, false, false, false, false}}) {
        SBPreset p;
        p.bodyVersion = c.version;
        EXPECT_EQ(p.hasQuantise(), c.quantise) << c.version;
        EXPECT_EQ(p.hasGlideTables(), c.glide) << c.version;
        EXPECT_EQ(p.hasName(), c.name) << c.version;
        EXPECT_EQ(p.hasSteps(), c.steps) << c.version;
        EXPECT_EQ(p.hasBypass(), c.bypass) << c.version;
        EXPECT_EQ(p.hasRateDivider(), c.divider) << c.version;
    }
}

TEST(SBPresetTest, HeaderAnswers) {
    const std::vector<std::uint8_t> good = fileOf(everyFieldPreset());
    EXPECT_EQ(answerOf(good), SBPresetAnswer::loaded);
    // Each case changes a single word of a good file, so the answer can be traced to that word.
    struct Case {
        std::size_t word;
        std::uint32_t value;
        SBPresetAnswer answer;
    };
    // Word 4 decides between unreadable and the rest: one more than the accepted value is already
    // refused. Word 7 is compared as a signed number, so 15 fails while 0xffffffff passes. Word 5
    // is not checked at all. A differing type word gives otherEffect and not faulty, because the
    // file itself is sound.
    for (const Case c : {Case{4, 26101978, SBPresetAnswer::loaded}, Case{4, 26101979, SBPresetAnswer::unreadable},
                         Case{4, 0, SBPresetAnswer::unreadable}, Case{8, 18468, SBPresetAnswer::faulty},
                         Case{6, 0, SBPresetAnswer::faulty}, Case{0, 9, SBPresetAnswer::faulty},
                         Case{0, 0x80000000u, SBPresetAnswer::faulty}, Case{7, 15, SBPresetAnswer::faulty},
                         Case{7, 0xffffffffu, SBPresetAnswer::loaded},  // -1 is at most 14
                         Case{5, 12345, SBPresetAnswer::loaded}, Case{kTypeWord, 25, SBPresetAnswer::otherEffect}}) {
        std::vector<std::uint8_t> bytes = good;
        setWord(bytes, c.word, c.value);
        EXPECT_EQ(answerOf(bytes), c.answer) << "word " << c.word << " = " << c.value;
    }
    EXPECT_EQ(answerOf(good, -1), SBPresetAnswer::loaded);  // any type
}

TEST(SBPresetTest, EveryTruncationIsFaulty) {
    const std::vector<std::uint8_t> good = fileOf(everyFieldPreset());
    // Cuts fall at every byte and not just at word ends. The last one removes a single byte, which
    // shows that the final word of the file is needed too.
    for (std::size_t bytes = 0; bytes < good.size(); ++bytes) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(bytes));
        SBPreset preset;
        SBPresetFault fault;
        ASSERT_EQ(readBytes(cut, 24, preset, &fault), SBPresetAnswer::faulty) << bytes << " bytes";
        // The reported word may be no later than the first incomplete one. A cut of 10 bytes
        // leaves two whole words, so the fault must be at word 0, 1 or 2.
        ASSERT_LE(fault.word, bytes / 4) << bytes << " bytes";
    }
}

TEST(SBPresetTest, LengthsAndSizesPastTheDataOrTheLimitsAreFaulty) {
    SBPreset preset = everyFieldPreset(4303);  // glide tables and a name
    const std::vector<std::uint8_t> good = fileOf(preset);
    // Version 4303 is needed here because it is the one that has both glide tables and a name.
    const std::size_t glide = wordOf(good, SBGlideTable::kChunkTag);  // LFO1's table
    // Pins the layout. If the tag were missing, wordOf would return the byte count and the offsets
    // below would point outside the file.
    ASSERT_EQ(glide, 61u);
    // The name comes last in this version. Its ten characters take three words, 12 bytes with the
    // padding, so the length 13 is the smallest that runs past the end.
    const std::size_t nameLength = good.size() / 4 - 4;  // "EveryField": a length word and 3 words
    struct Case {
        std::size_t word;
        std::uint32_t value;
        const char* reason;
    };
    // The values near the top of the range matter because arithmetic on them can wrap: 0xffffffff
    // is -1 as a signed number, and 0x80000000 is negative. Such a length must be refused before
    // it is used to move through the data.
    for (const Case c : {Case{glide + 2, 17, "glide table size or data"}, Case{glide + 3, 65, "glide table size or data"},
                         Case{glide + 2, 0xffffffffu, "glide table size or data"},
                         Case{glide + 2, 16, "glide table size or data"},  // 16 x 3 steps run past the data
                         Case{nameLength, 13, "string length past the data"},
                         Case{nameLength, 0x7fffffffu, "string length past the data"},
                         Case{nameLength, 0x80000000u, "string length past the data"}}) {
        std::vector<std::uint8_t> bytes = good;
        setWord(bytes, c.word, c.value);
        SBPreset read;
        SBPresetFault fault;
        EXPECT_EQ(readBytes(bytes, 24, read, &fault), SBPresetAnswer::faulty) << c.word << " = " << c.value;
        EXPECT_EQ(fault.reason, c.reason);
        // A bad table is reported at its tag word, although the altered word is two or three
        // further on. A bad string is reported at its own length word.
        EXPECT_EQ(fault.word, c.word == nameLength ? nameLength : glide);
    }
}

TEST(SBPresetTest, ValuesThatAreNotNumbersAreFaulty) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        for (const std::size_t word : {kBaseWord, kBaseWord + 5, std::size_t{3}}) {  // a base value, the bypass, the rate
            std::vector<std::uint8_t> bytes = fileOf(everyFieldPreset());
            // bit_cast puts the float's exact bits in the file. A numeric conversion would not do,
            // since NaN and infinity have no integer value.
            setWord(bytes, word, std::bit_cast<std::uint32_t>(bad));
            EXPECT_EQ(answerOf(bytes), SBPresetAnswer::faulty) << word;
        }
    }
}

TEST(SBPresetTest, ANonFiniteValueIsFaultyAtItsOwnWord) {
    const std::vector<std::uint8_t> good = fileOf(everyFieldPreset(4303));  // with glide tables
    const std::size_t glide = wordOf(good, SBGlideTable::kChunkTag);
    // Each entry of the table takes two words after its header, so the third entry starts 2 x 2
    // words in.
    const std::size_t thirdGlideValue = glide + SBGlideTable::kHeaderWords + 2 * 2;
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        for (const std::size_t word : {std::size_t{2}, std::size_t{3}, kBaseWord + 2, thirdGlideValue}) {  // tempo, rate
            std::vector<std::uint8_t> bytes = good;
            setWord(bytes, word, std::bit_cast<std::uint32_t>(bad));
            SBPreset read;
            SBPresetFault fault;
            EXPECT_EQ(readBytes(bytes, 24, read, &fault), SBPresetAnswer::faulty) << word;
            // The position must be exact here, unlike in the truncation test, so the check has to
            // happen as each value is read and not once at the end.
            EXPECT_EQ(fault.word, word);
            EXPECT_EQ(fault.reason, "a value is not a finite number");
        }
        // The header alone, as the effect host reads it before the body, refuses both words.
        for (const std::size_t word : {std::size_t{2}, std::size_t{3}}) {
            std::vector<std::uint8_t> bytes = good;
            setWord(bytes, word, std::bit_cast<std::uint32_t>(bad));
            // Uses a chunk of its own, because this part calls readHeader directly and no body is
            // read.
            SBChunk chunk(bytes);
            SBPreset header;
            EXPECT_EQ(SBPresetReader::readHeader(chunk, header), SBPresetAnswer::faulty) << word;
        }
    }
}

TEST(SBPresetTest, OptionLists) {
    SBPreset none = everyFieldPreset();
    // An empty list still has to be marked as ended, or the reader would take the next words for
    // option pairs.
    none.options.clear();  // the end word alone
    SBPreset read;
    ASSERT_EQ(readBytes(fileOf(none), 24, read), SBPresetAnswer::loaded);
    EXPECT_TRUE(read.options.empty());

    SBPreset five = everyFieldPreset();
    // Id 0 appears twice, with the values 1 and 4. Both pairs must survive in their order, so the
    // list can't be stored as a map by id.
    five.options = {{0, 1}, {2, 1}, {7, 7}, {8, 8}, {0, 4}};  // five pairs carry no end word
    const std::vector<std::uint8_t> bytes = fileOf(five);
    // Three pairs more than the fixture add 3 x 2 x 4 = 24 bytes, and the missing end word saves
    // 4, so the file grows by 20.
    EXPECT_EQ(bytes.size(), fileOf(everyFieldPreset()).size() + 3 * 2 * 4 - 4);
    ASSERT_EQ(readBytes(bytes, 24, read), SBPresetAnswer::loaded);
    EXPECT_EQ(read.options, five.options);
    // Shows that the rest of the preset still lines up. Looking for an end word after five pairs
    // would consume a word that belongs to other data.
    EXPECT_EQ(read.blockMarks, five.blockMarks);
}

TEST(SBPresetTest, ClampLimitsEveryValueToItsRange) {
    SBPreset p = everyFieldPreset();
    // The inputs mix values below, inside, on and above the limits, so clamping must also leave
    // 0.5 and 1.0 as they are.
    p.base = {-1.0f, 2.0f, 0.5f, 1.0f, 7.0f};
    p.bypass = 3.0f;
    p.curves = {-1, 20, 25, 19, 0};
    p.depths[3] = -0.5f;
    p.depths[14] = 1.5f;
    p.mixMode = 9;
    p.quantise = 7;
    p.lfo1.shape = 20;
    p.lfo1.runMode = 5;
    p.lfo1.rateMode = -2;
    p.lfo1.quantiseSteps = 1000;
    p.lfo1.rateDivider = 4.0f;
    p.lfo1.steps[3] = -2.0f;
    p.lfo2.curves = {-7, 30, 2};
    p.envelope.amount = 1.25f;
    p.clamp();
    EXPECT_EQ(p.base, (std::array<float, 5>{0.0f, 1.0f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(p.bypass, 1.0f);
    // The highest curve is 19 and is itself allowed: 20 and 25 come down to it, and 19 stays.
    EXPECT_EQ(p.curves, (std::array<std::int32_t, 5>{0, 19, 19, 19, 0}));
    EXPECT_EQ(p.depths[3], 0.0f);
    EXPECT_EQ(p.depths[14], 1.0f);
    EXPECT_EQ(p.mixMode, 4);
    EXPECT_EQ(p.quantise, 5);
    EXPECT_EQ(p.lfo1.shape, 13);
    EXPECT_EQ(p.lfo1.runMode, 2);
    EXPECT_EQ(p.lfo1.rateMode, 0);
    EXPECT_EQ(p.lfo1.quantiseSteps, 256);
    EXPECT_EQ(p.lfo1.rateDivider, 1.0f);
    EXPECT_EQ(p.lfo1.steps[3], 0.0f);
    EXPECT_EQ(p.lfo2.curves, (std::array<std::int32_t, 3>{0, 19, 2}));
    EXPECT_EQ(p.envelope.amount, 1.0f);
    EXPECT_EQ(p.options, everyFieldPreset().options);  // the effect limits its own
}

TEST(SBPresetTest, ReadFileRefusesWhatIsNoPresetFile) {
    const qbtest::TemporaryFolder folder;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(SBPresetReader::readFile(folder.pathOf("missing.sbt").c_str(), bytes), SBPresetAnswer::unreadable);
    EXPECT_EQ(SBPresetReader::readFile(folder.writeFile("empty.sbt", "").c_str(), bytes), SBPresetAnswer::unreadable);
    EXPECT_EQ(SBPresetReader::readFile(folder.path().c_str(), bytes), SBPresetAnswer::unreadable);  // a folder
    // The limit is inclusive: exactly kMaxFileBytes is accepted and one byte more is refused. The
    // content is just the letter x, so readFile judges size and access and leaves the format to
    // read().
    const std::string largest(SBPresetReader::kMaxFileBytes, 'x');
    EXPECT_EQ(SBPresetReader::readFile(folder.writeFile("largest.sbt", largest).c_str(), bytes), SBPresetAnswer::loaded);
    EXPECT_EQ(bytes.size(), SBPresetReader::kMaxFileBytes);
    EXPECT_EQ(SBPresetReader::readFile(folder.writeFile("large.sbt", largest + "x").c_str(), bytes),
              SBPresetAnswer::unreadable);
}
