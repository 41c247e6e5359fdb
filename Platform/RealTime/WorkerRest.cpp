/*
 * Sleeps the calling thread; the header's polling overload calls this for each slice.
 */
#include "Platform/RealTime/WorkerRest.h"

#include <thread>

namespace platform::rt {

void restFor(Duration length) noexcept { std::this_thread::sleep_for(length); }

}  // namespace platform::rt
