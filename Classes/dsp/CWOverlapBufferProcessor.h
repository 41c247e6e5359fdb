#pragma once
#include <cstdint>
#include <vector>

class CWOverlapBufferProcessorDelegate;

/// Cuts a stream of float samples that arrives in blocks of any length into windows of a fixed
/// size that start a fixed hop apart, and hands each window to a delegate. Owned by its
/// analysis processor or spectrum tap; made on any thread, then fed by one thread at a time.
/// Feeding allocates nothing: the store is allocated once, at construction.
class CWOverlapBufferProcessor {
public:
    /// Samples the store holds.
    static constexpr std::int32_t kStorageSize = 131072;

    /// A chunker of windows of `size` samples, each starting `nonOverlapSize` samples after
    /// the one before. 0 < `size` ≤ half the store, 0 < `nonOverlapSize` ≤ `size`.
    CWOverlapBufferProcessor(std::int32_t size, std::int32_t nonOverlapSize);

    /// Appends `bufferLength` samples and calls the delegate once for every window that is
    /// complete, in stream order. Blocks of any length are accepted. Allocates nothing; the
    /// feeding thread.
    void processNextChunkBufferLengthWithDelegate(const float* chunk, std::int32_t bufferLength,
                                                  CWOverlapBufferProcessorDelegate& delegate);

    /// Samples per window.
    std::int32_t size() const noexcept { return m_size; }
    /// Samples from the start of one window to the start of the next.
    std::int32_t nonOverlapSize() const noexcept { return m_nonOverlapSize; }
    /// Samples kept for the windows still to come.
    std::int32_t pendingSampleCount() const noexcept { return m_occupied - m_startIndex; }

private:
    void appendFitting(const float* samples, std::int32_t count, CWOverlapBufferProcessorDelegate& delegate);

    std::vector<float> m_storage;
    std::int32_t m_size;
    std::int32_t m_occupied = 0;
    std::int32_t m_startIndex = 0;
    std::int32_t m_nonOverlapSize;
};
