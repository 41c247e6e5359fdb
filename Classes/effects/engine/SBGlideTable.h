#pragma once
#include "Classes/effects/engine/SBChunkableClass.h"
#include "Classes/effects/engine/SBInitInterface.h"

#include <cstdint>
#include <memory>
#include <vector>

class SBSystemInfo;

/// A small table of step values with one flag per step, kept by every LFO and filled from its
/// preset; the LFO's output does not read it. Its editing operations keep copies in one
/// process-wide list (guarded, any thread); everything else runs on the thread of the owning
/// host. A table that is not a copy lists itself with the timing block while it lives.
class SBGlideTable : public SBChunkableClass, public SBInitInterface {
public:
    static constexpr std::int32_t kChunkTag = 918221533;
    static constexpr std::int32_t kChunkVersion = 1;
    static constexpr std::int32_t kMaxRows = 16;
    static constexpr std::int32_t kMaxSteps = 64;
    /// Words of a table block before its first step.
    static constexpr std::size_t kHeaderWords = 6;

    /// The table's contents: `rows` rows of `steps` values and as many flags, and the value range.
    struct Rows {
        std::int32_t steps = 16;
        std::int32_t rows = 1;
        std::vector<float> values = std::vector<float>(16, 0.0f);
        std::vector<std::uint32_t> flags = std::vector<std::uint32_t>(16, 0);
        float range = 1.0f;

        friend bool operator==(const Rows&, const Rows&) = default;
    };

    /// One row of 16 steps, all 0; lists itself with `timing`.
    explicit SBGlideTable(SBSystemInfo& timing);
    ~SBGlideTable() override;
    SBGlideTable(const SBGlideTable&) = delete;
    SBGlideTable& operator=(const SBGlideTable&) = delete;

    /// Reads a table block: its kHeaderWords header words, then {value, flag} for every step of every
    /// row. False (and `rows` unchanged) when the block runs past the chunk or holds more than
    /// kMaxRows rows of kMaxSteps steps (or a negative size).
    static bool readRows(SBChunk& chunk, Rows& rows);
    /// Writes `rows` in the layout readRows() reads.
    static void writeRows(SBChunk& chunk, const Rows& rows, std::int32_t currentRow = 0);

    /// Replaces the rows by `rows` x `steps` zeroed steps (clamped to the limits).
    void allocateRows(std::int32_t steps, std::int32_t rows);
    /// Reads a table block; with `skip` the words are read and dropped. Answers 1, or 0 when
    /// the block is faulty (the table then keeps its contents).
    std::int32_t readChunk(SBChunk& chunk, bool skip);
    std::int32_t readChunk(SBChunk& chunk) override { return readChunk(chunk, false); }
    void writeChunk(SBChunk& chunk) const override;

    const Rows& rows() const noexcept { return m_rows; }
    void setRows(Rows rows) noexcept { m_rows = std::move(rows); }
    float value(std::int32_t row, std::int32_t step) const noexcept;
    std::uint32_t flag(std::int32_t row, std::int32_t step) const noexcept;
    void setStep(std::int32_t row, std::int32_t step, float value, std::uint32_t flag) noexcept;
    void setCurrentRows(std::int32_t valueRow, std::int32_t flagRow) noexcept;
    void setId(std::int32_t id) noexcept { m_id = id; }
    std::int32_t id() const noexcept { return m_id; }
    void setProbability(float probability) noexcept { m_probability = probability; }
    bool isCopy() const noexcept { return m_isCopy; }

    void clear() override;
    void storeCopy(std::int32_t first, std::int32_t last) override;
    void recallCopy(std::int32_t first, std::int32_t last) override;
    void randomise() override;
    void rotateLeft(std::int32_t first, std::int32_t last) override;
    void rotateRight(std::int32_t first, std::int32_t last) override;
    /// A copy (not listed with the timing block) with the same rows, current value row, tag and id.
    std::unique_ptr<SBGlideTable> clone() const;

private:
    struct CopyTag {};
    SBGlideTable(const SBGlideTable& original, CopyTag);
    std::size_t index(std::int32_t row, std::int32_t step) const noexcept;
    bool isStep(std::int32_t row, std::int32_t step) const noexcept;

    std::int32_t m_cloneValue = -1;
    std::int32_t m_id = -1;
    std::int32_t m_savedFirst = 0;
    std::int32_t m_savedLast = 0;
    bool m_isCopy = false;
    SBSystemInfo* m_timing;
    Rows m_rows;
    std::int32_t m_currentValueRow = 0;
    std::int32_t m_currentFlagRow = 0;
    float m_probability = 0.0f;
};
