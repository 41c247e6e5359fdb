#pragma once
#include "Platform/Foundation/Export.h"

#include <optional>
#include <string>

struct AVIOContext;

/// What every reader and writer built on FFmpeg shares. Any thread.
namespace platform::ffmpeg {

/// FFmpeg's text for one of its error codes.
PLATFORM_API std::string errorText(int code);
/// Keeps FFmpeg's own messages about damaged files out of the log: the callers report the
/// faults themselves. Once per process; later calls do nothing.
PLATFORM_API void quietLog();
/// Why an outside file must not reach `avformat_open_input`, or nothing: an MPEG-4 fragment's
/// run that states more samples than the file has bytes ("states a fragment of N samples, more
/// than its bytes can hold"). FFmpeg's reader makes an index entry for every sample a run states
/// before it reads any: a 2 KB file that stated 33 million took 17 s and 1 GB to open. Reads
/// `io` when given (left at its start), else the file at `url`.
PLATFORM_API std::optional<std::string> overlongFragment(const char* url, AVIOContext* io = nullptr);

}  // namespace platform::ffmpeg
