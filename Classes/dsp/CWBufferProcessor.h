#pragma once
#include <cstdint>
#include <vector>

class CWBufferProcessorDelegate;

/// Cuts a stream of float samples that arrives in blocks of any length into consecutive
/// chunks of a fixed size and hands each to a delegate, in stream order. Owned by its analysis
/// processor; fed by one thread at a time. Feeding allocates nothing and copies each sample
/// at most once: whole chunks inside a block are handed over straight from the block.
class CWBufferProcessor {
public:
    /// A chunker of chunks of `size` samples (more than 0).
    explicit CWBufferProcessor(std::int32_t size);

    /// Appends `bufferLength` samples and calls the delegate for every chunk completed.
    void processNextChunkBufferLengthWithDelegate(const float* chunk, std::int32_t bufferLength,
                                                  CWBufferProcessorDelegate& delegate);

    /// Samples per chunk.
    std::int32_t size() const noexcept { return m_size; }
    /// Samples the partly filled chunk still lacks (the size when it is empty).
    std::int32_t freeCount() const noexcept { return m_freeCount; }

private:
    std::vector<float> m_storage;
    std::int32_t m_size;
    std::int32_t m_freeCount;
};
