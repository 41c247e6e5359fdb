/*
 * Keeps step values and flags in two flat arrays, row after row, and loads, saves and edits them.
 * A chunk is read into a local table that replaces the contents only once the whole block proved
 * readable. The editing operations work on the rows named by setCurrentRows(), which are stored
 * unchecked, so isStep() guards their use. storeCopy() and recallCopy() pass steps between tables
 * of equal id through one locked list. A table that is no copy needs its timing block alive until
 * its destructor has run.
 */
#include "Classes/effects/engine/SBGlideTable.h"

#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Copies stored by storeCopy(), one per id, for the life of the process.
struct StoredCopies {
    std::mutex lock;
    // At most one table per id, because storeCopy() drops the earlier one; touched only with
    // `lock` held.
    std::vector<std::unique_ptr<SBGlideTable>> tables;
};

StoredCopies& storedCopies()
{
    static StoredCopies copies;
    return copies;
}

// The editing operations' random numbers: a 32-bit Park-Miller step mapped onto 0..1.
double nextUniform()
{
    static std::mutex lock;
    static std::int32_t seed = 645637;
    const std::lock_guard guard(lock);
    // The product wraps at 32 bits and is then taken as signed, so the seed can be negative;
    // scaling by 2^-32 gives -0.5..0.5 and the added half moves that to 0..1. The first step makes
    // 10851221059, wraps to -2033680829 and answers about 0.0265.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 16807u);
    seed = product % 2147483647;
    return static_cast<double>(seed) * 0x1p-32 + 0.5;
}

}  // namespace

SBGlideTable::SBGlideTable(SBSystemInfo& timing) : m_timing(&timing)
{
    m_timing->initialisableObjects().push_back(this);
}

SBGlideTable::SBGlideTable(const SBGlideTable& original, CopyTag)
    : SBInitInterface(original),
      m_cloneValue(original.m_cloneValue),
      m_id(original.m_id),
      m_isCopy(true),
      m_timing(original.m_timing),
      m_rows(original.m_rows),
      m_currentValueRow(original.m_currentValueRow)
{
}

SBGlideTable::~SBGlideTable()
{
    // Stored copies live until the process ends, perhaps longer than the timing block, so a copy
    // must not touch m_timing.
    if (m_isCopy) return;
    auto& objects = m_timing->initialisableObjects();
    const auto found = std::find(objects.begin(), objects.end(), static_cast<SBInitInterface*>(this));
    if (found != objects.end()) objects.erase(found);
}

bool SBGlideTable::readRows(SBChunk& chunk, Rows& rows)
{
    chunk.readInt();  // tag
    chunk.readInt();  // version
    const std::int32_t count = chunk.readInt();
    const std::int32_t steps = chunk.readInt();
    chunk.readInt();  // current row: not restored
    const std::int32_t range = chunk.readInt();
    // Sizes are checked before they are multiplied or allocated, which limits a block to 16 x 64 =
    // 1024 steps whatever the chunk claims.
    if (chunk.failed() || count < 0 || steps < 0 || count > kMaxRows || steps > kMaxSteps) return false;
    Rows read;
    read.rows = count;
    read.steps = steps;
    read.range = static_cast<float>(range);
    const auto size = static_cast<std::size_t>(count) * static_cast<std::size_t>(steps);
    read.values.resize(size);
    read.flags.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        read.values[i] = chunk.readFloat();
        read.flags[i] = static_cast<std::uint32_t>(chunk.readInt());
    }
    if (chunk.failed()) return false;
    rows = std::move(read);
    return true;
}

void SBGlideTable::writeRows(SBChunk& chunk, const Rows& rows, std::int32_t currentRow)
{
    chunk.writeInt(kChunkTag);
    chunk.writeInt(kChunkVersion);
    chunk.writeInt(rows.rows);
    chunk.writeInt(rows.steps);
    chunk.writeInt(currentRow);
    chunk.writeInt(static_cast<std::int32_t>(rows.range));
    for (std::size_t i = 0; i < rows.values.size(); ++i) {
        chunk.writeFloat(rows.values[i]);
        chunk.writeInt(static_cast<std::int32_t>(rows.flags[i]));
    }
}

void SBGlideTable::allocateRows(std::int32_t steps, std::int32_t rows)
{
    m_rows.steps = std::clamp(steps, 0, kMaxSteps);
    m_rows.rows = std::clamp(rows, 0, kMaxRows);
    const auto size = static_cast<std::size_t>(m_rows.steps) * static_cast<std::size_t>(m_rows.rows);
    m_rows.values.assign(size, 0.0f);
    m_rows.flags.assign(size, 0);
}

std::int32_t SBGlideTable::readChunk(SBChunk& chunk, bool skip)
{
    // Even a skipped block is parsed in full, since its length follows from its own header and the
    // chunk has to move past it.
    Rows read;
    if (!readRows(chunk, read)) return 0;
    if (!skip) m_rows = std::move(read);
    return 1;
}

void SBGlideTable::writeChunk(SBChunk& chunk) const
{
    writeRows(chunk, m_rows, m_currentValueRow);
}

bool SBGlideTable::isStep(std::int32_t row, std::int32_t step) const noexcept
{
    return row >= 0 && row < m_rows.rows && step >= 0 && step < m_rows.steps;
}

std::size_t SBGlideTable::index(std::int32_t row, std::int32_t step) const noexcept
{
    // Row 2, step 5 of a table with 16 steps lies at 2 x 16 + 5 = 37. Nothing is checked here, so
    // isStep() has to come first.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_rows.steps) + static_cast<std::size_t>(step);
}

float SBGlideTable::value(std::int32_t row, std::int32_t step) const noexcept
{
    return isStep(row, step) ? m_rows.values[index(row, step)] : 0.0f;
}

std::uint32_t SBGlideTable::flag(std::int32_t row, std::int32_t step) const noexcept
{
    return isStep(row, step) ? m_rows.flags[index(row, step)] : 0;
}

void SBGlideTable::setStep(std::int32_t row, std::int32_t step, float value, std::uint32_t flag) noexcept
{
    if (!isStep(row, step)) return;
    m_rows.values[index(row, step)] = value;
    m_rows.flags[index(row, step)] = flag;
}

void SBGlideTable::setCurrentRows(std::int32_t valueRow, std::int32_t flagRow) noexcept
{
    m_currentValueRow = valueRow;
    m_currentFlagRow = flagRow;
}

void SBGlideTable::clear()
{
    for (std::int32_t step = 0; step < m_rows.steps; ++step) {
        if (isStep(m_currentValueRow, step)) m_rows.values[index(m_currentValueRow, step)] = 0.0f;
        if (isStep(m_currentFlagRow, step)) m_rows.flags[index(m_currentFlagRow, step)] = 0;
    }
}

std::unique_ptr<SBGlideTable> SBGlideTable::clone() const
{
    return std::unique_ptr<SBGlideTable>(new SBGlideTable(*this, CopyTag{}));
}

void SBGlideTable::storeCopy(std::int32_t first, std::int32_t last)
{
    // An id of -1 means none was set; such tables would otherwise replace each other's copies.
    if (m_id == -1) return;
    std::unique_ptr<SBGlideTable> copy = clone();
    copy->m_savedFirst = first;
    copy->m_savedLast = last;
    StoredCopies& copies = storedCopies();
    const std::lock_guard guard(copies.lock);
    std::erase_if(copies.tables, [this](const auto& stored) { return stored->m_id == m_id; });
    copies.tables.push_back(std::move(copy));
}

void SBGlideTable::recallCopy(std::int32_t first, std::int32_t last)
{
    StoredCopies& copies = storedCopies();
    // Held until the last step is written, since a storeCopy() on another thread could destroy the
    // copy being read.
    const std::lock_guard guard(copies.lock);
    const auto found = std::find_if(copies.tables.begin(), copies.tables.end(),
                                    [this](const auto& stored) { return stored->m_id == m_id; });
    if (found == copies.tables.end()) return;
    const SBGlideTable& copy = **found;
    if (first == last) {
        first = 0;
        last = m_rows.steps - 1;
    }
    std::int32_t from = copy.m_savedFirst, to = copy.m_savedLast;
    if (from == to) {
        from = 0;
        to = copy.m_rows.steps - 2;
    }
    // With an empty or reversed range the wrap below would repeat the step at `from`.
    if (to <= from) return;
    std::int32_t read = from;
    for (std::int32_t step = first; step < last; ++step) {
        const std::int32_t row = copy.m_currentValueRow;
        if (isStep(m_currentValueRow, step) && copy.isStep(row, read)) {
            m_rows.values[index(m_currentValueRow, step)] = copy.m_rows.values[copy.index(row, read)];
            m_rows.flags[index(m_currentValueRow, step)] = copy.m_rows.flags[copy.index(row, read)];
        }
        // A saved range shorter than the target is repeated: saved 2..5 recalled into 0..7 reads
        // steps 2 3 4 2 3 4 2.
        if (++read >= to) read = from;
    }
}

void SBGlideTable::randomise()
{
    const double p = m_probability;
    for (std::int32_t step = 0; step < m_rows.steps; ++step) {
        const double u = nextUniform();
        float value = 0.0f;
        // The probability is the chance of a step staying 0: at 0.25 about a quarter keep value 0
        // and, by a separate draw, about a quarter get flag 0. At 0 every step draws a value and,
        // as draws lie above 0, gets flag 1. Values are rounded, so a range of 1 gives 0 or 1.
        if (p == 0.0)
            value = std::round(static_cast<float>(u) * m_rows.range);
        else if (u > p)
            value = std::round(static_cast<float>(nextUniform()) * m_rows.range);
        const std::uint32_t flag = nextUniform() > p ? 1 : 0;
        if (isStep(m_currentValueRow, step)) m_rows.values[index(m_currentValueRow, step)] = value;
        if (isStep(m_currentFlagRow, step)) m_rows.flags[index(m_currentFlagRow, step)] = flag;
    }
}

void SBGlideTable::rotateLeft(std::int32_t first, std::int32_t last)
{
    // `last` is exclusive, and 0 stands for the end of the row.
    if (last == 0) last = m_rows.steps;
    last = std::min(last, m_rows.steps);
    if (first < 0 || first >= last || !isStep(m_currentValueRow, first)) return;
    const std::size_t row = index(m_currentValueRow, 0);
    // With first 0 and last 3, 1 2 3 4 becomes 2 3 1 4. The checks above keep first + 1 <= last,
    // which std::rotate needs.
    std::rotate(m_rows.values.begin() + static_cast<std::ptrdiff_t>(row) + first,
                m_rows.values.begin() + static_cast<std::ptrdiff_t>(row) + first + 1,
                m_rows.values.begin() + static_cast<std::ptrdiff_t>(row) + last);
    for (std::int32_t step = first; step <= last - 2; ++step)
        if (isStep(m_currentFlagRow, step)) m_rows.flags[index(m_currentFlagRow, step)] = 0;
}

void SBGlideTable::rotateRight(std::int32_t first, std::int32_t last)
{
    if (last == 0) last = m_rows.steps;
    last = std::min(last, m_rows.steps);
    if (first < 0 || first >= last || !isStep(m_currentValueRow, first)) return;
    const auto begin = static_cast<std::ptrdiff_t>(index(m_currentValueRow, 0)) + first;
    const auto end = static_cast<std::ptrdiff_t>(index(m_currentValueRow, 0)) + last;
    // The last step of the range moves to its front: with first 0 and last 3, 1 2 3 4 becomes 3 1
    // 2 4.
    std::rotate(m_rows.values.begin() + begin, m_rows.values.begin() + end - 1, m_rows.values.begin() + end);
    std::rotate(m_rows.flags.begin() + begin, m_rows.flags.begin() + end - 1, m_rows.flags.begin() + end);
}
