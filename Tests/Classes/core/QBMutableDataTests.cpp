/*
 * Exercises a byte buffer whose capacity is fixed when it is made and which is read and written as
 * bytes, floats, RGB565 colours or RGB float colours. These are views of the same bytes, so the
 * counts are the length divided by the element size. An access outside the allowed range logs one
 * line and changes nothing, and a refused typed read gives zero. Appends are limited by the
 * capacity, whereas reads and replacements are limited by the bytes in use. Most tests open a
 * LogCapture before the refused call so that they can check its line.
 */
#include "Classes/core/QBMutableData.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Copies the bytes in use, not the capacity, so the result stays as it was when the buffer changes
// later.
std::vector<std::uint8_t> bytesOf(const QBMutableData& data)
{
    return std::vector<std::uint8_t>(data.bytes(), data.bytes() + data.length());
}

TEST(QBMutableDataTest, FloatCapacityRefusesTheFourthFloatWithTheAppendingLine)
{
    // The test compares the complete list of lines, so only those logged by the calling thread are
    // captured.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    auto data = QBMutableData::withFloatCapacity(3);
    ASSERT_TRUE(data);
    data->appendFloat(1.0f);
    data->appendFloat(2.0f);
    data->appendFloat(3.0f);
    // Three floats fill the 12 bytes exactly, and that is still allowed; only going past the limit
    // is refused.
    EXPECT_TRUE(log.lines().empty());
    data->appendFloat(4.0f);
    // Capacity is asked for in elements, but the message counts in bytes: 3 floats are a maximum
    // of 12.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: Appending 4 bytes exceeds max length 12 (current length 12)"});
    EXPECT_EQ(data->countOfFloat(), 3u);
    EXPECT_FLOAT_EQ(data->floatAtIndex(2), 3.0f);
}

TEST(QBMutableDataTest, AnAppendThatDoesNotFitAppendsNothing)
{
    platform::LogCapture log;
    auto data = QBMutableData::withBytesCapacity(6);
    const std::uint8_t two[] = {1, 2};
    const std::uint8_t five[] = {3, 4, 5, 6, 7};
    ASSERT_TRUE(data->appendBytesLength(two, 2));
    // Five bytes after two would need 7 of 6. The four free bytes are not filled with part of the
    // data either.
    EXPECT_FALSE(data->appendBytesLength(five, 5));
    EXPECT_EQ(bytesOf(*data), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(log.contains("Error: Appending 5 bytes exceeds max length 6 (current length 2)"));
}

TEST(QBMutableDataTest, AHugeAppendCountCannotWrapPastTheCapacity)
{
    platform::LogCapture log;
    auto data = QBMutableData::withBytesCapacity(8);
    const std::uint8_t one = 9;
    data->appendBytesLength(&one, 1);
    // Adding 1 and the largest 64-bit count wraps to 0, which would look as if it fits in 8. The
    // check must hold without that sum, since accepting the count would read far beyond the single
    // source byte.
    EXPECT_FALSE(data->appendBytesLength(&one, std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(data->length(), 1u);
    EXPECT_EQ(log.count("Error: Appending"), 1u);
}

TEST(QBMutableDataTest, ReplacingAtTheCountIsRefusedEvenWithCapacityLeft)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    auto data = QBMutableData::withFloatCapacity(4);
    data->appendFloat(1.0f);
    data->appendFloat(2.0f);
    // Index 2 starts at byte 8. The capacity of 16 has room for it, but only 8 bytes are in use,
    // and a replacement must not lengthen the buffer.
    data->replaceFloatAtIndex(9.0f, 2);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: Replacing 4 bytes at 8 out of bounds (current length 8)"});
    EXPECT_EQ(data->countOfFloat(), 2u);
    data->replaceFloatAtIndex(9.0f, 1);
    EXPECT_FLOAT_EQ(data->floatAtIndex(1), 9.0f);
}

// A byte range and whether it lies within the 8 bytes the test puts in use.
struct RangeCase {
    std::uint64_t location;
    std::uint64_t length;
    bool inside;
};

class QBMutableDataRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(QBMutableDataRangeTest, ReadsAndReplacesOnlyInsideTheBytesInUse)
{
    platform::LogCapture log;
    auto data = QBMutableData::withBytesCapacity(16);
    const std::uint8_t content[] = {10, 11, 12, 13, 14, 15, 16, 17};
    // Half of the 16 bytes are filled, so a range such as 5 + 4 = 9 fits the capacity and must
    // still be refused.
    data->appendBytesLength(content, sizeof content);
    const auto [location, length, inside] = GetParam();

    // Four bytes is the longest range the accepted cases ask for. The 0xEE filling shows whether a
    // refused read wrote anything.
    std::vector<std::uint8_t> out(4, 0xEE);
    const std::vector<std::uint8_t> untouched = out;
    const bool read = data->getBytesRange(out.data(), {location, length});
    EXPECT_EQ(read, inside);
    if (!inside) {
        EXPECT_EQ(out, untouched);
        EXPECT_EQ(log.count("Error: Getting"), 1u);
    }

    // Zero does not occur in the content, so even a partly written refused replacement would show
    // in the comparison below.
    const std::uint8_t zeros[4] = {};
    EXPECT_EQ(data->replaceBytesInRangeWithBytes({location, length}, zeros), inside);
    if (!inside) {
        EXPECT_EQ(bytesOf(*data), std::vector<std::uint8_t>(content, content + sizeof content));
        EXPECT_EQ(log.count("Error: Replacing"), 1u);
    }
}

constexpr auto kHuge = std::numeric_limits<std::uint64_t>::max();
// An empty range is accepted at the end, 8, but not beyond it, at 9. The last three cases wrap
// when location and length are added, giving 1, 1 and 2, so a plain sum would wrongly let them
// pass.
INSTANTIATE_TEST_SUITE_P(Table, QBMutableDataRangeTest,
                         ::testing::Values(RangeCase{0, 4, true}, RangeCase{4, 4, true}, RangeCase{8, 0, true},
                                           RangeCase{5, 4, false}, RangeCase{9, 0, false},
                                           RangeCase{2, kHuge, false}, RangeCase{kHuge, 2, false},
                                           RangeCase{kHuge - 1, 4, false}));

TEST(QBMutableDataTest, TheGettingLineNamesCountLocationAndLength)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    auto data = QBMutableData::withFloatCapacity(2);
    data->appendFloat(5.0f);
    // Float 1 starts at byte 4, which is within the capacity of 8 but past the 4 bytes in use, so
    // the read gives 0 and logs.
    EXPECT_EQ(data->floatAtIndex(1), 0.0f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: Getting 4 bytes at 4 out of bounds (current length 4)"});
}

TEST(QBMutableDataTest, RemoveAllObjectsEmptiesAndFreesTheFullCapacity)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    auto data = QBMutableData::withRGBFloatCapacity(1);
    data->appendRGBFloatWithRedGreenBlue(0.1f, 0.2f, 0.3f);
    // The buffer was full with one colour of 12 bytes. The next append can succeed only if the
    // length went back to 0 and the whole capacity is free again.
    data->removeAllObjects();
    EXPECT_TRUE(data->isEmpty());
    EXPECT_EQ(data->countOfFloat(), 0u);
    EXPECT_EQ(data->countOfUnsignedChar(), 0u);
    EXPECT_EQ(data->countOfRGB565Colors(), 0u);
    EXPECT_EQ(data->countOfRGBFloatColors(), 0u);
    data->appendRGBFloatWithRedGreenBlue(0.4f, 0.5f, 0.6f);
    EXPECT_EQ(data->countOfRGBFloatColors(), 1u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(QBMutableDataTest, SevenBytesCountAsOneFloatThreeColoursNoRGBFloat)
{
    auto data = QBMutableData::withUnsignedCharCapacity(7);
    for (std::uint8_t i = 0; i < 7; ++i) data->appendUnsignedChar(i);
    // Counts round down: 7 / 4 is 1, 7 / 2 is 3 and 7 / 12 is 0. The seventh byte belongs to no
    // whole colour but can still be read as a byte.
    EXPECT_EQ(data->countOfFloat(), 1u);
    EXPECT_EQ(data->countOfRGB565Colors(), 3u);
    EXPECT_EQ(data->countOfRGBFloatColors(), 0u);
    EXPECT_EQ(data->countOfUnsignedChar(), 7u);
    EXPECT_EQ(data->unsignedCharAtIndex(6), 6u);
}

TEST(QBMutableDataTest, TheByteReadIsRangeChecked)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    auto data = QBMutableData::withUnsignedCharCapacity(4);
    data->appendUnsignedChar(200);
    // 200 is above the range of a signed byte, so it would come back negative if the byte were
    // read as signed.
    EXPECT_EQ(data->unsignedCharAtIndex(0), 200u);
    EXPECT_EQ(data->unsignedCharAtIndex(1), 0u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error: Getting 1 bytes at 1 out of bounds (current length 1)"});
}

// A float and the four bytes it must be stored as, highest byte first.
struct FloatLayoutCase {
    float value;
    std::vector<std::uint8_t> bytes;
};

class QBMutableDataFloatLayoutTest : public ::testing::TestWithParam<FloatLayoutCase> {};

// The sign and exponent come first in memory: 1.0f is 0x3F800000 and is stored as 3F 80 00 00.
// Reading it back must give exactly the same value, whatever the byte order of the machine.
TEST_P(QBMutableDataFloatLayoutTest, StoresBigEndianSingles)
{
    auto data = QBMutableData::withFloatCapacity(1);
    data->appendFloat(GetParam().value);
    EXPECT_EQ(bytesOf(*data), GetParam().bytes);
    EXPECT_EQ(data->floatAtIndex(0), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, QBMutableDataFloatLayoutTest,
                         ::testing::Values(FloatLayoutCase{1.0f, {0x3F, 0x80, 0x00, 0x00}},
                                           FloatLayoutCase{-2.0f, {0xC0, 0x00, 0x00, 0x00}},
                                           FloatLayoutCase{0.5f, {0x3F, 0x00, 0x00, 0x00}},
                                           FloatLayoutCase{0.0f, {0x00, 0x00, 0x00, 0x00}}));

// Colour components as passed in, the two bytes they pack into, and the components read back,
// which differ because 5 or 6 bits are kept for each.
struct RGB565Case {
    float red, green, blue;
    std::vector<std::uint8_t> bytes;   // the little-endian word
    float decodedRed, decodedGreen, decodedBlue;
};

class QBMutableDataRGB565Test : public ::testing::TestWithParam<RGB565Case> {};

// Red takes the top 5 bits, green the next 6 and blue the low 5. Full red is 31 shifted by 11,
// 0xF800, stored as 00 F8. Reading shifts the bits back up and leaves the low ones zero, so full
// red returns as 248 / 255 and full green as 252 / 255, not 1.
TEST_P(QBMutableDataRGB565Test, EncodesOneLittleEndianWordAndDecodesZeroFilled)
{
    const auto& c = GetParam();
    auto data = QBMutableData::withRGB565Capacity(1);
    data->appendRGB565WithRedGreenBlue(c.red, c.green, c.blue);
    EXPECT_EQ(bytesOf(*data), c.bytes);
    // No component can decode to -1, so an output that is left unwritten is noticed.
    float r = -1, g = -1, b = -1;
    data->rgb565AtIndexRedGreenBlue(0, r, g, b);
    EXPECT_FLOAT_EQ(r, c.decodedRed);
    EXPECT_FLOAT_EQ(g, c.decodedGreen);
    EXPECT_FLOAT_EQ(b, c.decodedBlue);
}

// In the out of range case 2, -1 and 1.5 become 1, 0 and 1, so the word is 0xF81F. A component
// that is not a number is stored as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, QBMutableDataRGB565Test,
    ::testing::Values(RGB565Case{1, 0, 0, {0x00, 0xF8}, 248 / 255.f, 0, 0},
                      RGB565Case{0, 1, 0, {0xE0, 0x07}, 0, 252 / 255.f, 0},
                      RGB565Case{0, 0, 1, {0x1F, 0x00}, 0, 0, 248 / 255.f},
                      RGB565Case{1, 1, 1, {0xFF, 0xFF}, 248 / 255.f, 252 / 255.f, 248 / 255.f},
                      // out of range components are clamped, not wrapped into other bits
                      RGB565Case{2, -1, 1.5f, {0x1F, 0xF8}, 248 / 255.f, 0, 248 / 255.f},
                      RGB565Case{std::numeric_limits<float>::quiet_NaN(), 0, 0, {0x00, 0x00}, 0, 0, 0}));

TEST(QBMutableDataTest, RGB565PastTheEndIsBlackAfterTheLoggedRead)
{
    platform::LogCapture log;
    auto data = QBMutableData::withRGB565Capacity(2);
    data->appendRGB565WithRedGreenBlue(1, 1, 1);
    // The outputs start at 1, so a refused read has to write black over them and not just return.
    float r = 1, g = 1, b = 1;
    data->rgb565AtIndexRedGreenBlue(1, r, g, b);
    EXPECT_EQ(r + g + b, 0.0f);
    EXPECT_TRUE(log.contains("Error: Getting 2 bytes at 2 out of bounds (current length 2)"));
}

TEST(QBMutableDataTest, RGBFloatColoursAreThreeConsecutiveFloats)
{
    auto data = QBMutableData::withRGBFloatCapacity(2);
    data->appendRGBFloatWithRedGreenBlue(0.25f, 0.5f, 0.75f);
    data->appendRGBFloatWithRedGreenBlue(1.0f, 0.0f, 0.125f);
    ASSERT_EQ(data->countOfFloat(), 6u);
    // The second colour starts at float 3, which shows there is no padding between colours. The
    // values used are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(data->floatAtIndex(3), 1.0f);
    EXPECT_EQ(data->floatAtIndex(5), 0.125f);
    float r = 0, g = 0, b = 0;
    data->rgbFloatAtIndexRedGreenBlue(0, r, g, b);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.75f);
}

TEST(QBMutableDataTest, AnRGBFloatColourIsAppendedWholeOrNotAtAll)
{
    platform::LogCapture log;
    auto data = QBMutableData::withFloatCapacity(5);
    data->appendRGBFloatWithRedGreenBlue(1, 1, 1);
    // After the first colour 8 of 20 bytes are free, room for two floats. Appending the components
    // one at a time would leave half a colour and a count of 5.
    data->appendRGBFloatWithRedGreenBlue(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(data->countOfFloat(), 3u);
    EXPECT_TRUE(log.contains("Error: Appending 12 bytes exceeds max length 20 (current length 12)"));
}

// A fractional colour index and the share of white expected there.
struct InterpolationCase {
    float position;
    float expectedRedFactor;   // times the decoded white
};

class QBMutableDataInterpolationTest : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(QBMutableDataInterpolationTest, BlendsNeighbouringColours)
{
    // colour 0 white, colour 1 black, colour 2 white
    auto data = QBMutableData::withRGB565Capacity(3);
    data->appendRGB565WithRedGreenBlue(1, 1, 1);
    data->appendRGB565WithRedGreenBlue(0, 0, 0);
    data->appendRGB565WithRedGreenBlue(1, 1, 1);
    platform::LogCapture log;
    float r = -1, g = -1, b = -1;
    // The fraction weights the next colour: 1.25 is 0.75 of black colour 1 plus 0.25 of white
    // colour 2, giving 0.25.
    data->rgb565AtInterpolatedIndexRedGreenBlue(GetParam().position, r, g, b);
    // White itself decodes to 248 / 255 in red and 252 / 255 in green, so the expected factor is
    // scaled by those and not by 1.
    EXPECT_NEAR(r, GetParam().expectedRedFactor * 248 / 255.f, 1e-6);
    EXPECT_NEAR(g, GetParam().expectedRedFactor * 252 / 255.f, 1e-6);
}

// A position that is not a number is treated like a negative one and gives colour 0. One far past
// the end gives black, even though 1e30 is too large for an integer index.
INSTANTIATE_TEST_SUITE_P(Table, QBMutableDataInterpolationTest,
                         ::testing::Values(InterpolationCase{1.25f, 0.25f}, InterpolationCase{0.5f, 0.5f},
                                           InterpolationCase{1.0f, 0.0f}, InterpolationCase{2.0f, 1.0f},
                                           InterpolationCase{2.5f, 0.5f},       // the last blends into black
                                           InterpolationCase{-0.75f, 1.0f},     // negative gives colour 0
                                           InterpolationCase{std::numeric_limits<float>::quiet_NaN(), 1.0f},
                                           InterpolationCase{1e30f, 0.0f}));

TEST(QBMutableDataTest, FromDataStartsFullAndRefusesMore)
{
    platform::LogCapture log;
    // Three big-endian floats, 1, 2 and 3.
    const std::uint8_t twelve[12] = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0};
    auto data = QBMutableData::withData(platform::Data(twelve, sizeof twelve));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->countOfFloat(), 3u);
    EXPECT_EQ(data->floatAtIndex(2), 3.0f);
    // A buffer made from data has exactly that data's length as its capacity, so not even one more
    // byte fits.
    data->appendUnsignedChar(1);
    EXPECT_EQ(data->length(), 12u);
    EXPECT_TRUE(log.contains("Error: Appending 1 bytes exceeds max length 12 (current length 12)"));
}

TEST(QBMutableDataTest, BulkAppendsCopyPackedBytesUnchanged)
{
    auto source = QBMutableData::withRGB565Capacity(2);
    source->appendRGB565WithRedGreenBlue(1, 0, 0);
    source->appendRGB565WithRedGreenBlue(0, 0, 1);
    auto data = QBMutableData::withRGB565Capacity(6);
    data->appendRGB565FromRGB565QBData(*source);
    data->appendRGB565FromRGB565Data(source->parseToData());
    // The two letters are not a whole float, yet they are appended as they are: bulk appends copy
    // bytes without converting or checking for whole elements. The total is 4 + 4 + 2 = 10 of 12
    // bytes.
    data->appendFloatsFromFloatData(platform::Data::fromString("ab"));
    EXPECT_EQ(bytesOf(*data), (std::vector<std::uint8_t>{0x00, 0xF8, 0x1F, 0x00, 0x00, 0xF8, 0x1F, 0x00, 'a', 'b'}));
}

TEST(QBMutableDataTest, ParseToDataCopiesOnlyTheBytesInUse)
{
    auto data = QBMutableData::withFloatCapacity(4);
    data->appendFloat(1.0f);
    const platform::Data copy = data->parseToData();
    // Changing the buffer after the copy was taken must not show in it. The copy also holds 4
    // bytes and not the capacity of 16.
    data->replaceFloatAtIndex(2.0f, 0);
    EXPECT_EQ(copy.vector(), (std::vector<std::uint8_t>{0x3F, 0x80, 0x00, 0x00}));
}

TEST(QBMutableDataTest, EqualContentsGiveEqualHashes)
{
    // The capacities differ on purpose: equality and hash depend only on the bytes in use.
    auto a = QBMutableData::withBytesCapacity(8);
    auto b = QBMutableData::withBytesCapacity(4);
    const std::uint8_t bytes[] = {1, 2, 3};
    a->appendBytesLength(bytes, 3);
    b->appendBytesLength(bytes, 3);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    b->replaceUnsignedCharAtIndex(9, 2);
    // Only equality is checked after the change, since different contents are allowed to share a
    // hash.
    EXPECT_FALSE(a->isEqual(*b));
}

TEST(QBMutableDataTest, StorageThatCannotBeHadGivesNoBuffer)
{
    // Four bytes for each of these floats is more than 64 bits can count, so the size calculation
    // must not be trusted to wrap into something usable. The factory answers with an empty
    // reference.
    EXPECT_FALSE(QBMutableData::withFloatCapacity(std::numeric_limits<std::uint64_t>::max() / 2));
    EXPECT_FALSE(QBMutableData::withBytesCapacity(std::numeric_limits<std::uint64_t>::max()));
}

TEST(QBMutableDataTest, TheStorageNeverMoves)
{
    auto data = QBMutableData::withUnsignedCharCapacity(64);
    // A pointer taken from the empty buffer must stay valid while it is filled to capacity,
    // emptied and used again, so callers may hold on to it.
    const std::uint8_t* first = data->bytes();
    for (int i = 0; i < 64; ++i) data->appendUnsignedChar(static_cast<std::uint8_t>(i));
    data->removeAllObjects();
    data->appendUnsignedChar(1);
    EXPECT_EQ(data->bytes(), first);
}

}  // namespace
