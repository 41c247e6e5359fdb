#include "Classes/decks/SongBeatGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 17 beats 0.25 s apart from 0, analysed at 120 BPM, first downbeat 3, four-four.
SongBeatGrid::Source fourFourSource()
{
    SongBeatGrid::Source source;
    for (int i = 0; i <= 16; ++i) source.beats.push_back(0.25 * i);
    source.firstDownBeatIndex = 3;
    source.timeSignatureIndex = 4;
    source.autoBpm = 120.0;
    source.bpm = 120.0;
    return source;
}

struct GridCase {
    const char* name;
    double manualBpm;
    std::int64_t shift;
    std::vector<double> beats;
    std::int64_t negativeBeats;
    std::int64_t firstDownBeat;
};

class SongBeatGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(SongBeatGridTest, ThinsShiftsAndCountsDownbeat)
{
    const GridCase& c = GetParam();
    SongBeatGrid::Source source = fourFourSource();
    source.manualBpm = c.manualBpm;
    if (c.manualBpm > 0.0) source.bpm = c.manualBpm;
    source.beatShift = c.shift;
    const auto grid = SongBeatGrid::build(source);
    ASSERT_EQ(grid->beats().size(), c.beats.size());
    for (std::size_t i = 0; i < c.beats.size(); ++i) EXPECT_NEAR(grid->beats()[i], c.beats[i], 1e-9) << i;
    EXPECT_EQ(grid->negativeBeatCount(), c.negativeBeats);
    EXPECT_EQ(grid->firstDownBeatIndex(), c.firstDownBeat);
    EXPECT_EQ(grid->timeSignatureIndex(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SongBeatGridTest,
    ::testing::Values(
        // every second beat from 3 mod 2 = 1; the limit is 4.0 + 0.5 s
        GridCase{"analysedTempo", 0.0, 0, {0.25, 0.75, 1.25, 1.75, 2.25, 2.75, 3.25, 3.75}, 0, 1},
        // half tempo: every fourth beat from 3 mod 4 = 3; downbeat (3 mod 16) / 4 = 0
        GridCase{"halfTempo", 60.0, 0, {0.75, 1.75, 2.75, 3.75}, 0, 0},
        // double tempo: every beat; downbeat 3 mod 4 = 3
        GridCase{"doubleTempo", 240.0, 0,
                 {0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 3.25, 3.5, 3.75, 4.0}, 0, 3},
        // 0.3 s earlier: 0.25 drops below 0; downbeat 1 − 1 = 0
        GridCase{"shiftedEarlier", 0.0, -100, {0.45, 0.95, 1.45, 1.95, 2.45, 2.95, 3.45}, 1, 0},
        // 1.2 s earlier: two beats drop; the downbeat 1 − 2 moves on by one bar to 3
        GridCase{"shiftedPastDownbeat", 0.0, -400, {0.05, 0.55, 1.05, 1.55, 2.05, 2.55}, 2, 3},
        // an unrelated manual tempo keeps every second beat
        GridCase{"unrelatedManualTempo", 100.0, 0, {0.25, 0.75, 1.25, 1.75, 2.25, 2.75, 3.25, 3.75}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongBeatGridTest, OtherSignaturesCopyTheBeatsIgnoringTheShift)
{
    SongBeatGrid::Source source = fourFourSource();
    source.timeSignatureIndex = 3;
    source.beatShift = -100;
    const auto grid = SongBeatGrid::build(source);
    EXPECT_EQ(grid->beats(), source.beats);
    EXPECT_FALSE(grid->isNormalized());
    EXPECT_EQ(grid->negativeBeatCount(), 0);
    EXPECT_EQ(grid->timeSignatureIndex(), 3);
}

TEST(SongBeatGridTest, EightCountsAsFour)
{
    EXPECT_EQ(SongBeatGrid::normalizedTimeSignatureIndex(8), 4);
    EXPECT_EQ(SongBeatGrid::normalizedTimeSignatureIndex(4), 4);
    EXPECT_EQ(SongBeatGrid::normalizedTimeSignatureIndex(3), 3);
}

TEST(SongBeatGridTest, NegativeUserDownbeatStartsAtAnExistingBeat)
{
    SongBeatGrid::Source source = fourFourSource();
    source.firstDownBeatIndex = -3;  // remainder −1
    const auto grid = SongBeatGrid::build(source);
    ASSERT_FALSE(grid->beats().empty());
    EXPECT_DOUBLE_EQ(grid->beats().front(), 0.25);
}

TEST(SongBeatGridTest, WithoutTempoTheEndIsUnbounded)
{
    SongBeatGrid::Source source = fourFourSource();
    source.autoBpm = 0.0;
    source.bpm = 0.0;
    const auto grid = SongBeatGrid::build(source);
    EXPECT_EQ(grid->beats().size(), 8u);  // every second beat, none beyond any limit
}

}  // namespace
