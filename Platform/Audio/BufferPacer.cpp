/*
 * Sleeps to absolute deadlines one period apart, so time spent producing a buffer is not added to
 * the pace.
 */
#include "Platform/Audio/BufferPacer.h"

#include <thread>

namespace platform {

BufferPacer::BufferPacer(double sampleRate, std::uint32_t framesPerBuffer)
    : _period(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(double(framesPerBuffer) / sampleRate))),
      _deadline(Clock::now())
{
}

bool BufferPacer::waitForNextBuffer()
{
    // 480 frames at 48000 Hz move it by 10 ms.
    _deadline += _period;
    const auto now = Clock::now();
    const bool inTime = now <= _deadline;
    if (!inTime) _deadline = now;
    std::this_thread::sleep_until(_deadline);
    return inTime;
}

}  // namespace platform
