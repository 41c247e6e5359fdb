#pragma once
#include "Platform/Audio/AudioBufferStorage.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

/// Blocks of decoded audio that one thread fills ahead of the threads that read them. Blocks
/// are numbered from 0; every reader takes every block in order, and the storage of a block is
/// filled again, `blockCount` blocks later, only once every reader has let go of it. The
/// readers share each block: none may write to it. Any thread; one writer.
///
/// Blocks are batched by their numbers, `readBatch` to a batch: a reader that has caught up
/// waits until the batch of its block is ready (or the writer asks the readers to catch up, or
/// closes the ring), and the writer waits for a batch of blocks at once: threads of idle
/// priority wait long for a processor under load, and a woken reader takes the writer's core,
/// so they are woken once a batch, not once a block, all by the same block.
class QBAudioBlockRing {
public:
    /// `blockCount` at least twice `readBatch`.
    QBAudioBlockRing(std::uint32_t channels, std::uint32_t framesPerBlock, std::size_t blockCount,
                     std::size_t readerCount, std::size_t readBatch = 1);
    QBAudioBlockRing(const QBAudioBlockRing&) = delete;
    QBAudioBlockRing& operator=(const QBAudioBlockRing&) = delete;

    std::size_t blockCount() const noexcept { return _slots.size(); }
    /// Where block `block` lies among the `blockCount` storages.
    std::size_t slotOf(std::uint64_t block) const noexcept { return static_cast<std::size_t>(block % _slots.size()); }

    /// Writer: the storage for block `block`, once every reader has let go of the block it
    /// held before. Blocks are filled in order.
    platform::AudioBufferStorage& storageFor(std::uint64_t block);
    /// Writer: hands block `block`, `frames` frames long, to the readers.
    void publish(std::uint64_t block, std::uint32_t frames);
    /// Writer: no block follows the published ones. Readers see the end once they have read them.
    void close();
    /// Writer: until the next publish, readers take every published block without waiting for a
    /// batch (the writer is about to wait for them to catch up).
    void letReadersCatchUp();
    /// Writer: whether every reader has let go of published block `block`, without waiting.
    bool isReleased(std::uint64_t block) const;
    /// Writer: waits until every reader has let go of published block `block`.
    void waitUntilReleased(std::uint64_t block) const;

    /// Reader: waits for block `block` and gives its audio; false once the ring is closed and
    /// `block` was never published.
    bool read(std::uint64_t block, platform::AudioBuffers& buffers, std::uint32_t& frames) const;
    /// Reader: done with block `block`. Whatever the reader wrote before is seen by the writer
    /// once it finds the block released.
    void release(std::uint64_t block);

private:
    struct Slot {
        platform::AudioBufferStorage storage;
        std::uint32_t frames = 0;
        std::size_t readersLeft = 0;
    };
    bool releasedLocked(std::uint64_t block) const;

    const std::size_t _readerCount;
    const std::size_t _readBatch;
    mutable std::mutex _lock;
    mutable std::condition_variable _published;
    mutable std::condition_variable _released;
    std::vector<Slot> _slots;
    std::uint64_t _publishedCount = 0;
    bool _closed = false;
    bool _catchingUp = false;
    mutable std::uint64_t _releaseWanted = 0;  // the block the writer waits for, woken only when it is released
    // The published count at which a waiting reader has its batch.
    static constexpr std::uint64_t kNoReaderWaits = UINT64_MAX;
    mutable std::uint64_t _readersWakeAt = kNoReaderWaits;
};
