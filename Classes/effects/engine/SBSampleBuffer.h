#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The growable float buffer in which engine effects keep delay lines and loop recordings.
/// Its capacity is set when its owner is built, sized for the longest use (tempo-synced owners
/// size it for the slowest tempo the host allows), so grow(), which runs on the render thread
/// when the tempo changes, only ever changes the size and never allocates. allocate() and the
/// destructor are for the owner's construction thread.
class SBSampleBuffer {
public:
    enum class Alignment : std::uint8_t { plain, sixteenBytes };

    explicit SBSampleBuffer(Alignment alignment = Alignment::plain) noexcept : m_alignment(alignment) {}
    ~SBSampleBuffer();
    SBSampleBuffer(const SBSampleBuffer&) = delete;
    SBSampleBuffer& operator=(const SBSampleBuffer&) = delete;

    /// Construction thread. Replaces the storage by `frames` zeroed floats: capacity and size
    /// become `frames`. False (and no storage) when memory is short.
    bool allocate(std::uint32_t frames);
    /// Render-thread safe. Sets the size to `frames`, keeping the contents, but never past the
    /// capacity: answers the size it set.
    QB_REALTIME std::uint32_t grow(std::uint32_t frames) noexcept;
    /// Zeroes the samples of the current size.
    QB_REALTIME void clear() noexcept;

    float* data() noexcept { return m_data; }
    const float* data() const noexcept { return m_data; }
    std::uint32_t capacity() const noexcept { return m_capacity; }
    std::uint32_t size() const noexcept { return m_size; }

private:
    void release() noexcept;

    float* m_data = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_size = 0;
    Alignment m_alignment;
};
