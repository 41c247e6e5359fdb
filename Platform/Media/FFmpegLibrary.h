#pragma once
#include "Platform/Foundation/Export.h"

#include <string>

/// What every reader and writer built on FFmpeg shares. Any thread.
namespace platform::ffmpeg {

/// FFmpeg's text for one of its error codes.
PLATFORM_API std::string errorText(int code);
/// Keeps FFmpeg's own messages about damaged files out of the log: the callers report the
/// faults themselves. Once per process; later calls do nothing.
PLATFORM_API void quietLog();

}  // namespace platform::ffmpeg
