#include "Classes/effects/engine/SBRateTable.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> labelsOf(const SBRateTable& table) {
    std::vector<std::string> labels;
    for (const SBRateRow& row : table.rows) labels.emplace_back(row.label);
    return labels;
}


std::string textOf(std::int32_t kind, float x) {
    char buffer[16];
    rateText(kind, x, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

TEST(SBRateTableTest, TablesHoldTheirRowsInOrder) {
    using L = std::vector<std::string>;
    EXPECT_EQ(labelsOf(SBRateTable::ratesStraight()), (L{"1\\2", "1\\4", "1\\8", "1\\16", "1\\32", "1\\64", "1\\128"}));
    EXPECT_EQ(labelsOf(SBRateTable::ratesTriplets()),
              (L{"1\\2", "1\\2T", "1\\4", "1\\4T", "1\\8", "1\\8T", "1\\16", "1\\16T", "1\\32", "1\\32T", "1\\64",
                 "1\\64T", "1\\128", "1\\128T"}));
    EXPECT_EQ(labelsOf(SBRateTable::ratesBarsStraightOff()),
              (L{"Off", "2 bars", "bar", "1\\2", "1\\4", "1\\8", "1\\16", "1\\32", "1\\64", "1\\128"}));
    const L barsTriplets = labelsOf(SBRateTable::ratesBarsTripletsOff());
    EXPECT_EQ(L(barsTriplets.begin(), barsTriplets.begin() + 6), (L{"Off", "2 bars", "1.5 bars", "bar", "0.75 bar", "1\\2"}));
    const L dotted = labelsOf(SBRateTable::ratesDotted());
    EXPECT_EQ(L(dotted.begin(), dotted.begin() + 4), (L{"1\\2P", "1\\2", "1\\2T", "1\\4P"}));
    EXPECT_EQ(dotted.back(), "1\\128T");
    for (const SBRateTable* off : {&SBRateTable::ratesStraightOff(), &SBRateTable::ratesTripletsOff(),
                                   &SBRateTable::ratesDottedOff()}) {
        EXPECT_STREQ(off->rows[0].label, "Off");
        EXPECT_STREQ(off->rows[1].label, off == &SBRateTable::ratesDottedOff() ? "1\\2P" : "1\\2");
    }

    struct Count {
        const SBRateTable& table;
        std::int32_t rows;
    };
    for (const Count c : {Count{SBRateTable::ratesStraight(), 7}, Count{SBRateTable::ratesTriplets(), 14},
                          Count{SBRateTable::ratesStraightOff(), 8}, Count{SBRateTable::ratesTripletsOff(), 15},
                          Count{SBRateTable::ratesBarsStraightOff(), 10}, Count{SBRateTable::ratesBarsTripletsOff(), 19},
                          Count{SBRateTable::ratesDotted(), 21}, Count{SBRateTable::ratesDottedOff(), 22}}) {
        EXPECT_EQ(c.table.rowCount, c.rows);
        EXPECT_EQ(static_cast<std::int32_t>(c.table.rows.size()), c.rows);
        EXPECT_EQ(c.table.rowCountFloat, static_cast<float>(c.rows));
        EXPECT_EQ(c.table.inverseRowCount, 1.0f / static_cast<float>(c.rows));
    }
}

TEST(SBRateTableTest, RowsKeepTheirBeatsAsWritten) {
    const auto& triplets = SBRateTable::ratesTriplets().rows;
    EXPECT_EQ(triplets[1].beats, 4.0 * 0.33333333);  // "1\2T"
    EXPECT_EQ(triplets[3].beats, 4.0 * 0.16666666);
    EXPECT_EQ(triplets[11].beats, 4.0 * 0.01041666);
    const auto& dotted = SBRateTable::ratesDotted().rows;
    EXPECT_EQ(dotted[0].beats, 3.0);
    EXPECT_EQ(dotted[18].beats, 0.046875);
    EXPECT_EQ(SBRateTable::ratesBarsTripletsOff().rows[2].beats, 6.0);
    EXPECT_EQ(SBRateTable::ratesStraightOff().rows[0].beats, 0.0);
}

TEST(SBRateTableTest, RowIndexRoundsToTheNearestRow) {
    struct Case {
        float x;
        std::int32_t row;
    };
    const SBRateTable& straight = SBRateTable::ratesStraight();
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 3}, Case{1.0f, 6}, Case{0.083f, 0}, Case{0.084f, 1},
                         Case{-1.0f, 0}, Case{2.0f, 6}})
        EXPECT_EQ(rateRowIndex(straight, c.x), c.row) << c.x;
    EXPECT_STREQ(straight.rows[rateRowIndex(straight, 0.5f)].label, "1\\16");
}

TEST(SBRateTableTest, RateFramesAndTexts) {
    const qbtest::EngineTiming t;
    EXPECT_EQ(rateFrames(0, t.info, 0.0f), 44100u);   // a half note at 22050 frames per beat
    EXPECT_EQ(rateFrames(0, t.info, 1.0f), 689u);     // 1/128: 0.03125 x 22050 = 689.06
    EXPECT_EQ(rateFrames(1, t.info, 0.0f), 66150u);   // dotted half
    EXPECT_EQ(rateFrames(2, t.info, 0.5f), 22050u);   // half a second
    EXPECT_EQ(rateFrames(3, t.info, 0.5f), 0u);
    EXPECT_EQ(textOf(0, 0.5f), "1\\16");
    EXPECT_EQ(textOf(1, 0.0f), "1\\2P");
    EXPECT_EQ(textOf(2, 0.0f), "1.00 s");
    EXPECT_EQ(textOf(2, 0.5f), "500 ms");
    EXPECT_EQ(textOf(2, 0.99f), "10 ms");
    EXPECT_EQ(textOf(7, 0.5f), ".");
}

TEST(SBRateTableTest, RateTextWritesOnlyIntoTheCallersBuffer) {
    char first[16];
    char second[16];
    rateText(2, 0.5f, first, sizeof first);
    rateText(0, 0.0f, second, sizeof second);
    EXPECT_STREQ(first, "500 ms");
    EXPECT_STREQ(second, "1\\2");
    char tiny[4];
    rateText(2, 0.0f, tiny, sizeof tiny);  // cut short, still terminated
    EXPECT_STREQ(tiny, "1.0");
}

TEST(SBRateTableTest, NoteValueList) {
    EXPECT_EQ(noteValue(0), 0.25);
    EXPECT_STREQ(noteValueLabel(0), "OFF");
    EXPECT_EQ(noteValue(1), 1.0);
    EXPECT_STREQ(noteValueLabel(1), "1\\1");
    EXPECT_EQ(noteValue(9), 0.666666);
    EXPECT_STREQ(noteValueLabel(9), "1\\1T");
    EXPECT_EQ(noteValue(24), 0.01171875);
    EXPECT_STREQ(noteValueLabel(24), "1\\128P");
    EXPECT_EQ(noteValue(25), 0.0);
}
