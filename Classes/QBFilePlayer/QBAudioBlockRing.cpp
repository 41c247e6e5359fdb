/*
 * Passes numbered audio blocks from a writer to a fixed number of readers through a ring of reused
 * slots. The writer takes a slot with storageFor(), fills it without the lock and publishes it;
 * each reader then calls read() and release() once per block. The last release frees the slot for
 * the block one lap later. Blocks are published in ascending order, since the published count is
 * taken from the block's number.
 */
#include "Classes/QBFilePlayer/QBAudioBlockRing.h"

#include <algorithm>

// A batch of 0 is raised to 1 because read() divides by it. A batch larger than blockCount would
// leave readers waiting for a block whose slot they still hold.
QBAudioBlockRing::QBAudioBlockRing(std::uint32_t channels, std::uint32_t framesPerBlock, std::size_t blockCount,
                                   std::size_t readerCount, std::size_t readBatch)
    : _readerCount(readerCount), _readBatch(std::max<std::size_t>(1, readBatch))
{
    _slots.reserve(blockCount);
    for (std::size_t i = 0; i < blockCount; ++i)
        _slots.push_back({platform::AudioBufferStorage(channels, framesPerBlock)});
}

bool QBAudioBlockRing::releasedLocked(std::uint64_t block) const
{
    // A block already filled again was released long ago.
    return block >= _publishedCount || block + _slots.size() < _publishedCount || _slots[slotOf(block)].readersLeft == 0;
}

platform::AudioBufferStorage& QBAudioBlockRing::storageFor(std::uint64_t block)
{
    std::unique_lock lock(_lock);
    Slot& slot = _slots[slotOf(block)];
    // With 8 slots, block 10 needs block 2 released, so release() stays silent for older blocks.
    // There is one such threshold, hence one waiting thread at a time.
    _releaseWanted = block >= _slots.size() ? block - _slots.size() : 0;
    _released.wait(lock, [&] { return slot.readersLeft == 0; });
    return slot.storage;
}

void QBAudioBlockRing::publish(std::uint64_t block, std::uint32_t frames)
{
    bool wake = false;
    {
        std::lock_guard lock(_lock);
        Slot& slot = _slots[slotOf(block)];
        slot.frames = frames;
        slot.readersLeft = _readerCount;
        _publishedCount = block + 1;
        _catchingUp = false;
        wake = _publishedCount >= _readersWakeAt;
        if (wake)
            _readersWakeAt = kNoReaderWaits;
    }
    // A reader woken for nothing would take the writer's core from it: readers are woken
    // only once the batch they wait for is there.
    if (wake)
        _published.notify_all();
}

void QBAudioBlockRing::close()
{
    {
        std::lock_guard lock(_lock);
        _closed = true;
    }
    _published.notify_all();
}

void QBAudioBlockRing::letReadersCatchUp()
{
    {
        std::lock_guard lock(_lock);
        _catchingUp = true;
    }
    _published.notify_all();
}

// A block not yet published also counts as released.
bool QBAudioBlockRing::isReleased(std::uint64_t block) const
{
    std::lock_guard lock(_lock);
    return releasedLocked(block);
}

void QBAudioBlockRing::waitUntilReleased(std::uint64_t block) const
{
    std::unique_lock lock(_lock);
    _releaseWanted = block;
    _released.wait(lock, [&] { return releasedLocked(block); });
}

// With a batch of 4, block 5 waits until 8 blocks are published. Closing or catching up hands out
// published blocks early; false means closed before this block came.
bool QBAudioBlockRing::read(std::uint64_t block, platform::AudioBuffers& buffers, std::uint32_t& frames) const
{
    // Blocks are batched by their numbers, so that every waiting reader is woken by the same
    // block: the one that ends the batch.
    const std::uint64_t batchEnd = (block / _readBatch + 1) * _readBatch;
    std::unique_lock lock(_lock);
    while (batchEnd > _publishedCount && !_closed && !(_catchingUp && block < _publishedCount)) {
        _readersWakeAt = std::min(_readersWakeAt, batchEnd);
        _published.wait(lock);
    }
    if (block >= _publishedCount)
        return false;
    const Slot& slot = _slots[slotOf(block)];
    frames = slot.frames;
    buffers = slot.storage.sized(frames);
    return true;
}

void QBAudioBlockRing::release(std::uint64_t block)
{
    bool wanted = false;
    {
        std::lock_guard lock(_lock);
        wanted = --_slots[slotOf(block)].readersLeft == 0 && block >= _releaseWanted;
    }
    if (wanted)
        _released.notify_all();
}
