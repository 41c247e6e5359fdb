/*
 * Checks the hexadecimal text form of persistent IDs and the tracks made from stored attributes
 * with no item behind them. Such a track keeps its metadata, is compared by its persistent ID
 * alone, and is refused when that ID is missing.
 */
#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Value;

namespace {

TEST(DJTMediaItemTrackTest, WritesPersistentIDsInUpperCaseHexadecimal)
{
    EXPECT_EQ(DJTMediaItemTrack::persistentIDStringForNumber(255), "FF");
    // Zero is a single digit: the text is not padded to a fixed width.
    EXPECT_EQ(DJTMediaItemTrack::persistentIDStringForNumber(0), "0");
    EXPECT_EQ(DJTMediaItemTrack::persistentIDStringForNumber(~std::uint64_t{0}), "FFFFFFFFFFFFFFFF");
}

// An empty number means that the text is refused, which keeps a refusal apart from a valid 0.
struct ScanCase {
    const char* text;
    std::optional<std::uint64_t> number;
};

class DJTMediaItemTrackScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(DJTMediaItemTrackScanTest, ReadsPersistentIDStrings)
{
    EXPECT_EQ(DJTMediaItemTrack::persistentIDNumberForString(GetParam().text), GetParam().number);
}

// Either letter case and a 0x prefix are accepted, and reading stops at the first character that
// is no digit: 1Fzz gives 1 * 16 + 15 = 31. Seventeen digits make 2^64, which does not fit and is
// refused, not clamped. A text without a leading digit or with a minus sign is refused too.
INSTANTIATE_TEST_SUITE_P(Table, DJTMediaItemTrackScanTest,
                         ::testing::Values(ScanCase{"FF", 255}, ScanCase{"ff", 255}, ScanCase{"0x1F", 31}, ScanCase{"1Fzz", 31},
                                           ScanCase{"FFFFFFFFFFFFFFFF", ~std::uint64_t{0}},
                                           ScanCase{"10000000000000000", std::nullopt}, ScanCase{"zz", std::nullopt},
                                           ScanCase{"", std::nullopt}, ScanCase{"-1", std::nullopt}));

TEST(DJTMediaItemTrackTest, KeepsItsStoredMetadataWithoutAnItem)
{
    const auto track = DJTMediaItemTrack::trackWithAttributes(
        {{"Persistent ID", Value("1F2E")}, {"Name", Value("Song")}, {"Artist", Value("Band")}, {"Duration", Value(201.5)}});
    ASSERT_TRUE(track);
    EXPECT_EQ(track->persistentID(), Value("1F2E"));
    EXPECT_EQ(track->name(), "Song");
    EXPECT_FLOAT_EQ(track->duration(), 201.5f);
    EXPECT_FALSE(track->mediaObject());
    EXPECT_FALSE(track->isAvailable());
    EXPECT_FALSE(track->URL().isValid());
    const auto exported = platform::URL::fileURL("/cache/Tracks/1F2E.m4a");
    // A URL set by hand is returned even though no item supplies one.
    track->setURL(exported);
    EXPECT_EQ(track->URL(), exported);
}

TEST(DJTMediaItemTrackTest, IsIdentifiedByItsPersistentID)
{
    const auto a = DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("1F2E")}, {"Name", Value("A")}});
    const auto b = DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("1F2E")}, {"Name", Value("B")}});
    // Shares its name with the first track and differs only in the last digit of the ID, so the
    // name cannot decide.
    const auto c = DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("1F2F")}, {"Name", Value("A")}});
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
}

TEST(DJTMediaItemTrackTest, RefusesAttributesWithoutAPersistentID)
{
    const platform::LogCapture log;
    EXPECT_FALSE(DJTMediaItemTrack::trackWithAttributes({{"Name", Value("A")}}));
    EXPECT_EQ(log.count("DJTMediaItemTrack: Invalid media object attributes: "), 1u);
}

}  // namespace
