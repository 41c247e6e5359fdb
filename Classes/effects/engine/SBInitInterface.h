#pragma once
#include <cstdint>

/// Interface of the editable step tables (the LFOs' glide tables): clearing, storing and
/// recalling copies, randomising and rotating steps. Nothing in the engine calls these yet;
/// the timing block lists every live table. Thread of the owning host.
class SBInitInterface {
public:
    virtual ~SBInitInterface() = default;
    /// Values and flags of the current rows become 0.
    virtual void clear() = 0;
    /// Stores a copy of this table, kept process-wide under its id, with the range first..last.
    virtual void storeCopy(std::int32_t first, std::int32_t last) = 0;
    /// Writes positions first..last - 1 from the stored copy with this table's id, if any.
    virtual void recallCopy(std::int32_t first, std::int32_t last) = 0;
    /// Fills the current rows with random values and flags.
    virtual void randomise() = 0;
    virtual void rotateLeft(std::int32_t first, std::int32_t last) = 0;
    virtual void rotateRight(std::int32_t first, std::int32_t last) = 0;
    void setTag(std::int32_t tag) noexcept { m_tag = tag; }
    std::int32_t tag() const noexcept { return m_tag; }

protected:
    SBInitInterface() = default;
    SBInitInterface(const SBInitInterface&) = default;
    SBInitInterface& operator=(const SBInitInterface&) = default;

    std::int32_t m_tag = 0;
};
