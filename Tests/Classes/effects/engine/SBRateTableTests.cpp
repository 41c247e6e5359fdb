/*
 * Fixes the contents of the rate tables and the functions that turn a control value from 0 to 1
 * into a row, a frame count or a text. A table is picked by function and its rows run from long to
 * short, so a higher control value gives a faster rate. Labels and beat values are compared
 * exactly, since a changed row count or order would shift what an existing control value selects.
 * The note value list at the end is separate and uses another unit.
 */
#include "Classes/effects/engine/SBRateTable.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Copies the labels into strings, so that the comparison is by text and not by pointer.
std::vector<std::string> labelsOf(const SBRateTable& table) {
    std::vector<std::string> labels;
    for (const SBRateRow& row : table.rows) labels.emplace_back(row.label);
    return labels;
}


// The kind selects how x is read: 0 and 1 name note lengths, 2 gives a time, and a kind such as 7
// yields just a dot.
std::string textOf(std::int32_t kind, float x) {
    char buffer[16];
    rateText(kind, x, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

TEST(SBRateTableTest, TablesHoldTheirRowsInOrder) {
    using L = std::vector<std::string>;
    // Takes the head by value and appends to that copy, so the shared lists can be reused for
    // several tables.
    const auto plus = [](L head, const L& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const L straight{"1\\2", "1\\4", "1\\8", "1\\16", "1\\32", "1\\64", "1\\128"};
    const L triplets{"1\\2",  "1\\2T",  "1\\4",  "1\\4T",  "1\\8",  "1\\8T",   "1\\16",
                     "1\\16T", "1\\32",  "1\\32T", "1\\64",  "1\\64T", "1\\128", "1\\128T"};
    // Each note length appears as dotted, straight and triplet, which keeps the rows in falling
    // order: 3, 2 and 1.33 beats for the half note.
    const L dotted{"1\\2P",  "1\\2",   "1\\2T",  "1\\4P",  "1\\4",   "1\\4T",   "1\\8P",
                   "1\\8",   "1\\8T",  "1\\16P", "1\\16",  "1\\16T", "1\\32P",  "1\\32",
                   "1\\32T", "1\\64P", "1\\64",  "1\\64T", "1\\128P", "1\\128", "1\\128T"};
    struct Rows {
        const SBRateTable& table;
        L labels;
    };
    const Rows tables[] = {
        {SBRateTable::ratesStraight(), straight},
        {SBRateTable::ratesTriplets(), triplets},
        {SBRateTable::ratesStraightOff(), plus({"Off"}, straight)},
        {SBRateTable::ratesTripletsOff(), plus({"Off"}, triplets)},
        {SBRateTable::ratesBarsStraightOff(), plus({"Off", "2 bars", "bar"}, straight)},
        {SBRateTable::ratesBarsTripletsOff(), plus({"Off", "2 bars", "1.5 bars", "bar", "0.75 bar"}, triplets)},
        {SBRateTable::ratesDotted(), dotted},
        {SBRateTable::ratesDottedOff(), plus({"Off"}, dotted)},
    };
    // Written out separately from the label lists, so a row dropped from both the table and its
    // list would still be noticed. The bar tables add three and five rows: 7 + 3 = 10 and 14 + 5 =
    // 19.
    const std::int32_t counts[] = {7, 14, 8, 15, 10, 19, 21, 22};
    for (std::size_t t = 0; t < std::size(tables); ++t) {
        const SBRateTable& table = tables[t].table;
        EXPECT_EQ(labelsOf(table), tables[t].labels) << "table " << t;
        EXPECT_EQ(table.rowCount, counts[t]);
        EXPECT_EQ(static_cast<std::int32_t>(table.rows.size()), counts[t]);
        EXPECT_EQ(table.rowCountFloat, static_cast<float>(counts[t]));
        // Exact equality holds only if the inverse is computed in float, as here. A double result
        // rounded later may differ in the last bit.
        EXPECT_EQ(table.inverseRowCount, 1.0f / static_cast<float>(counts[t]));
    }
}

TEST(SBRateTableTest, RowsKeepTheirBeatsAsWritten) {
    // Triplets are four times the whole-note constants as they were written, not exact thirds.
    const std::map<std::string, double> beats{
        {"Off", 0.0},          {"2 bars", 8.0},           {"1.5 bars", 6.0},        {"bar", 4.0},
        {"0.75 bar", 3.0},     {"1\\2", 2.0},             {"1\\4", 1.0},            {"1\\8", 0.5},
        {"1\\16", 0.25},       {"1\\32", 0.125},          {"1\\64", 0.0625},        {"1\\128", 0.03125},
        {"1\\2T", 4 * 0.33333333}, {"1\\4T", 4 * 0.16666666}, {"1\\8T", 4 * 0.08333333333},
        {"1\\16T", 4 * 0.04166666666}, {"1\\32T", 4 * 0.020833333}, {"1\\64T", 4 * 0.01041666},
        {"1\\128T", 4 * 0.00520833333}, {"1\\2P", 3.0},  {"1\\4P", 1.5},            {"1\\8P", 0.75},
        {"1\\16P", 0.375},     {"1\\32P", 0.1875},        {"1\\64P", 0.09375},      {"1\\128P", 0.046875},
    };
    for (const SBRateTable* table : {&SBRateTable::ratesStraight(), &SBRateTable::ratesTriplets(),
                                     &SBRateTable::ratesStraightOff(), &SBRateTable::ratesTripletsOff(),
                                     &SBRateTable::ratesBarsStraightOff(), &SBRateTable::ratesBarsTripletsOff(),
                                     &SBRateTable::ratesDotted(), &SBRateTable::ratesDottedOff()})
        for (const SBRateRow& row : table->rows) {
            // Stops before at(), which would throw for a label that the map doesn't hold.
            ASSERT_TRUE(beats.contains(row.label)) << row.label;
            EXPECT_EQ(row.beats, beats.at(row.label)) << row.label;
        }
    // 4 x 0.33333333 gives 1.33333332. Replacing the constant with an exact third would change the
    // row and break this check.
    EXPECT_EQ(SBRateTable::ratesTriplets().rows[1].beats, 1.33333332);  // "1\2T"
    EXPECT_EQ(SBRateTable::ratesTriplets().rows[3].beats, 0.66666664);
}

TEST(SBRateTableTest, RowIndexRoundsToTheNearestRow) {
    struct Case {
        float x;
        std::int32_t row;
    };
    const SBRateTable& straight = SBRateTable::ratesStraight();
    // The index is x times the last row, rounded: 0.083 x 6 = 0.498 gives row 0 and 0.084 x 6 =
    // 0.504 gives row 1. Values outside 0 to 1 are held at the first or last row.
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
    // Kind 2 ignores the tempo and runs backwards as 1 - x seconds, so 0.5 gives 22050 frames at
    // 44100 Hz.
    EXPECT_EQ(rateFrames(2, t.info, 0.5f), 22050u);   // half a second
    // A kind without a rate gives 0 frames, so callers that divide by the result must handle zero.
    EXPECT_EQ(rateFrames(3, t.info, 0.5f), 0u);
    EXPECT_EQ(textOf(0, 0.5f), "1\\16");
    EXPECT_EQ(textOf(1, 0.0f), "1\\2P");
    EXPECT_EQ(textOf(2, 0.0f), "1.00 s");
    EXPECT_EQ(textOf(2, 0.5f), "500 ms");
    // 1 - 0.99 leaves a hundredth of a second. Times below a second are shown in milliseconds, and
    // a full second as "1.00 s".
    EXPECT_EQ(textOf(2, 0.99f), "10 ms");
    EXPECT_EQ(textOf(7, 0.5f), ".");
}

TEST(SBRateTableTest, RateTextWritesOnlyIntoTheCallersBuffer) {
    char first[16];
    char second[16];
    rateText(2, 0.5f, first, sizeof first);
    rateText(0, 0.0f, second, sizeof second);
    // Read after the second call on purpose: a buffer shared inside rateText would have replaced
    // the first text by now.
    EXPECT_STREQ(first, "500 ms");
    EXPECT_STREQ(second, "1\\2");
    char tiny[4];
    // "1.00 s" needs seven bytes with its end mark. Four leave room for three characters and the
    // terminator.
    rateText(2, 0.0f, tiny, sizeof tiny);  // cut short, still terminated
    EXPECT_STREQ(tiny, "1.0");
}

TEST(SBRateTableTest, NoteValueList) {
    // Entry 0 has a usable length of 0.25 although its label says OFF, so the value alone can't
    // tell a caller that the rate is off.
    EXPECT_EQ(noteValue(0), 0.25);
    EXPECT_STREQ(noteValueLabel(0), "OFF");
    // These values count whole notes, while the table rows above count beats: a whole note is 1.0
    // here and a bar is 4.0 there.
    EXPECT_EQ(noteValue(1), 1.0);
    EXPECT_STREQ(noteValueLabel(1), "1\\1");
    EXPECT_EQ(noteValue(9), 0.666666);
    EXPECT_STREQ(noteValueLabel(9), "1\\1T");
    // A dotted 1/128 is 1.5 x 0.0078125 = 0.01171875.
    EXPECT_EQ(noteValue(24), 0.01171875);
    EXPECT_STREQ(noteValueLabel(24), "1\\128P");
    // 24 is the last entry, and the index after it gives 0 instead of reading past the list.
    EXPECT_EQ(noteValue(25), 0.0);
}
