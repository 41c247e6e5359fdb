/*
 * Keeps the flag in a thread_local, so each thread sets and reads only its own.
 */
#include "Platform/Audio/AudioThreadScope.h"

namespace platform::rt {

namespace {
thread_local bool t_isAudioThread = false;
}

void setAudioThread(bool isAudioThread) noexcept { t_isAudioThread = isAudioThread; }

bool isAudioThread() noexcept { return t_isAudioThread; }

}  // namespace platform::rt
