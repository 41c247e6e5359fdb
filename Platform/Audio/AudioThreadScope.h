#pragma once
#include "Platform/Foundation/Export.h"

namespace platform::rt {

/// Flags or unflags the calling thread as an audio render thread. Test builds count the
/// allocations made on flagged threads.
PLATFORM_API void setAudioThread(bool isAudioThread) noexcept;
/// Whether the calling thread is flagged as an audio render thread.
PLATFORM_API bool isAudioThread() noexcept;

/// Flags the calling thread as an audio thread for the length of a scope, restoring the
/// previous flag at its end.
class PLATFORM_API AudioThreadScope {
public:
    AudioThreadScope() noexcept : _previous(isAudioThread()) { setAudioThread(true); }
    ~AudioThreadScope() { setAudioThread(_previous); }
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
    bool _previous;
};

}  // namespace platform::rt
