/*
 * Exercises a table of rows of steps, each step with a value and a flag, and its storage as a
 * block of words. The two helpers make tables with predictable contents and blocks that have a
 * header but no steps. The remaining tests edit a table in place by rotating, randomising, and
 * storing and recalling ranges. Tables list themselves with the timing block, so its list is
 * checked when copies come and go.
 */
#include "Classes/effects/engine/SBGlideTable.h"

#include "Classes/effects/engine/SBChunk.h"
#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Values rise by 0.5 across rows and steps, and flags alternate between 0 and 1, so a moved step
// can be recognised. The values are not held to the range: a row of 64 steps ends at 31.5.
SBGlideTable::Rows rowsOf(std::int32_t rows, std::int32_t steps) {
    SBGlideTable::Rows r;
    r.rows = rows;
    r.steps = steps;
    r.range = 8.0f;
    for (std::int32_t i = 0; i < rows * steps; ++i) {
        r.values.resize(static_cast<std::size_t>(rows * steps));
        r.flags.resize(static_cast<std::size_t>(rows * steps));
        r.values[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.5f;
        r.flags[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i % 2);
    }
    return r;
}

std::vector<std::uint8_t> blockOf(std::int32_t rows, std::int32_t steps) {
    return SBChunk::write([&](SBChunk& chunk) {
        chunk.writeInt(SBGlideTable::kChunkTag);
        chunk.writeInt(SBGlideTable::kChunkVersion);
        chunk.writeInt(rows);
        chunk.writeInt(steps);
        chunk.writeInt(0);
        chunk.writeInt(3);
    });
}

}  // namespace

TEST(SBGlideTableTest, BlocksRoundTrip) {
    const SBGlideTable::Rows rows = rowsOf(2, 5);
    SBChunk chunk(SBChunk::write([&](SBChunk& c) { SBGlideTable::writeRows(c, rows); }));
    // Six header words, then one word for each value and each flag: 6 + 2 * 2 * 5 = 26.
    EXPECT_EQ(chunk.wordCount(), 6u + 2u * 2u * 5u);
    SBGlideTable::Rows read;
    ASSERT_TRUE(SBGlideTable::readRows(chunk, read));
    EXPECT_EQ(read, rows);
}

TEST(SBGlideTableTest, SizesPastTheLimitsOrTheDataFail) {
    struct Case {
        std::int32_t rows;
        std::int32_t steps;
        bool reads;
    };
    // The 0 by 0 table is the one case that needs no step data, so its header alone is a complete
    // block.
    for (const Case c : {Case{16, 64, false}, Case{17, 1, false}, Case{1, 65, false}, Case{-1, 4, false},
                         Case{0, 0, true}}) {
        SBChunk chunk(blockOf(c.rows, c.steps));  // header only: any step runs past the data
        SBGlideTable::Rows rows;
        const SBGlideTable::Rows before = rows;
        EXPECT_EQ(SBGlideTable::readRows(chunk, rows), c.reads) << c.rows << " x " << c.steps;
        if (!c.reads) {
            // A failed read must not leave the caller with half-filled rows.
            EXPECT_EQ(rows, before);
        }
    }
}

TEST(SBGlideTableTest, ReadChunkWithSkipReadsButKeeps) {
    qbtest::EngineTiming engine;
    SBGlideTable table(engine.info);
    const SBGlideTable::Rows original = table.rows();
    SBChunk chunk(SBChunk::write([&](SBChunk& c) { SBGlideTable::writeRows(c, rowsOf(3, 4)); }));
    // Skipping still reports success and reads to the end of the block, so that the position is
    // right for whatever comes next in a chunk.
    EXPECT_EQ(table.readChunk(chunk, true), 1);
    EXPECT_EQ(table.rows(), original);
    EXPECT_EQ(chunk.position(), chunk.wordCount());
    // Rewinding lets the same block be read a second time, now for keeping.
    chunk.setPosition(0);
    EXPECT_EQ(table.readChunk(chunk), 1);
    EXPECT_EQ(table.rows(), rowsOf(3, 4));
    EXPECT_EQ(table.rows().range, 8.0f);
}

TEST(SBGlideTableTest, CopiesAreNotListedWithTheTimingBlock) {
    qbtest::EngineTiming engine;
    SBGlideTable table(engine.info);
    table.setRows(rowsOf(1, 8));
    table.setId(7);
    table.setTag(3);
    {
        // The copy lives only in this scope; the count after it shows that destroying a copy does
        // not take the original off the list.
        const std::unique_ptr<SBGlideTable> copy = table.clone();
        EXPECT_TRUE(copy->isCopy());
        EXPECT_EQ(copy->rows(), table.rows());
        EXPECT_EQ(copy->id(), 7);
        EXPECT_EQ(copy->tag(), 3);
        EXPECT_EQ(engine.info.initialisableObjects().size(), 1u);
    }
    EXPECT_EQ(engine.info.initialisableObjects().size(), 1u);
}

TEST(SBGlideTableTest, RotationsMoveTheCurrentRow) {
    qbtest::EngineTiming engine;
    SBGlideTable table(engine.info);
    table.setRows(rowsOf(1, 4));  // values 0, 0.5, 1, 1.5; flags 0, 1, 0, 1
    // The values become 0.5, 1, 1.5, 0: the first one wraps round to the last step.
    table.rotateLeft(0, 0);
    EXPECT_EQ(table.value(0, 0), 0.5f);
    EXPECT_EQ(table.value(0, 3), 0.0f);
    EXPECT_EQ(table.flag(0, 1), 0u);
    EXPECT_EQ(table.flag(0, 3), 1u);
    // Starts again from the same row, so the right rotation does not simply undo the left one; it
    // gives 1.5, 0, 0.5, 1.
    table.setRows(rowsOf(1, 4));
    table.rotateRight(0, 4);
    EXPECT_EQ(table.value(0, 0), 1.5f);
    EXPECT_EQ(table.value(0, 1), 0.0f);
    EXPECT_EQ(table.flag(0, 0), 1u);
}

TEST(SBGlideTableTest, StoredCopiesAreRecalledByIdOverTheirRange) {
    qbtest::EngineTiming engine;
    SBGlideTable table(engine.info);
    table.setRows(rowsOf(1, 8));
    table.setId(41);
    // The end of the range is exclusive, so the copy holds 1.0 and 1.5. The id is set first,
    // because copies are found by it.
    table.storeCopy(2, 4);  // steps 2 and 3, read cyclically
    table.clear();
    EXPECT_EQ(table.value(0, 5), 0.0f);
    // Fills steps 0 to 4 with 1, 1.5, 1, 1.5, 1. The table was cleared before, so these values can
    // only come from the copy, and step 5 must stay at 0.
    table.recallCopy(0, 5);
    for (std::int32_t step = 0; step < 5; ++step)
        EXPECT_EQ(table.value(0, step), step % 2 == 0 ? 1.0f : 1.5f) << step;
    EXPECT_EQ(table.value(0, 5), 0.0f);
}

TEST(SBGlideTableTest, RandomiseDrawsWholeValuesWithinTheRange) {
    qbtest::EngineTiming engine;
    SBGlideTable table(engine.info);
    table.setRows(rowsOf(1, 64));
    // The row held halves and values up to 31.5, so any run of steps left undrawn would break the
    // checks below.
    table.randomise();
    int distinct = 0;
    for (std::int32_t step = 0; step < 64; ++step) {
        const float v = table.value(0, step);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 8.0f);
        ASSERT_EQ(v, std::round(v));
        // Counts the steps that differ from the first one, not the number of different values, of
        // which there are at most nine.
        if (v != table.value(0, 0)) ++distinct;
    }
    EXPECT_GT(distinct, 10);
}
