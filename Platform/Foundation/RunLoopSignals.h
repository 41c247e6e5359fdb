#pragma once
#include "Platform/Foundation/Export.h"

#include <initializer_list>
#include <memory>

namespace platform {

class FileDescriptorSource;

/// Makes `signals` (SIGINT, SIGTERM, …) stop the main run loop's innermost run instead of
/// ending the process: blocks them and reads them from a signalfd source on the main loop.
/// Call on the main thread before any other thread starts, since only threads started after
/// the call inherit the blocked set. Returns the source (cancel it to stop listening; the loop
/// keeps it meanwhile), or null when the system refused, after logging why.
PLATFORM_API std::shared_ptr<FileDescriptorSource> stopMainRunLoopOnSignals(std::initializer_list<int> signals);

}  // namespace platform
