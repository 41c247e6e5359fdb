#pragma once
#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <optional>
#include <string>

struct AVIOContext;

/// What every reader and writer built on FFmpeg shares. Any thread.
namespace platform::ffmpeg {

/// FFmpeg's text for one of its error codes.
PLATFORM_API std::string errorText(int code);
/// The largest single allocation FFmpeg may make. A real file needs far less (the sample
/// table of a day-long MPEG-4 track takes tens of MB, a cover picture a few); a few bytes
/// that state a huge table make FFmpeg fail with ENOMEM instead of taking a gigabyte.
inline constexpr std::size_t kMaxAllocationBytes = std::size_t(256) << 20;

/// Sets FFmpeg up for outside files: its own messages about damaged files stay out of the log
/// (the callers report the faults themselves) and no allocation of it passes
/// kMaxAllocationBytes. Call before any other use of FFmpeg; once per process, later calls
/// do nothing.
PLATFORM_API void prepare();
/// Why an outside file must not reach `avformat_open_input`, or nothing: an MPEG-4 fragment's
/// run that states more samples than the file has bytes ("states a fragment of N samples, more
/// than its bytes can hold"). FFmpeg's reader makes an index entry for every sample a run states
/// before it reads any: a 2 KB file that stated 33 million took 17 s and 1 GB to open. Reads
/// `io` when given (left at its start), else the file at `url`.
PLATFORM_API std::optional<std::string> overlongFragment(const char* url, AVIOContext* io = nullptr);

}  // namespace platform::ffmpeg
