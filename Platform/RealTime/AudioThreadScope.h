#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

namespace platform::rt {

/// Flags or unflags the calling thread as an audio render thread. Test builds count the
/// allocations made on flagged threads.
PLATFORM_API void setAudioThread(bool isAudioThread) noexcept;
/// Whether the calling thread is flagged as an audio render thread.
QB_REALTIME PLATFORM_API bool isAudioThread() noexcept;

/// Switches QB_ASSERT_AUDIO_THREAD on for the whole process. The test binaries do, so that
/// no render work escapes the allocation counter; the program leaves it off. Any thread.
PLATFORM_API void setAudioThreadChecksEnabled(bool enabled) noexcept;
/// Whether QB_ASSERT_AUDIO_THREAD checks. Any thread; wait-free.
QB_REALTIME PLATFORM_API bool audioThreadChecksEnabled() noexcept;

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

/// Whether the calling thread is inside an AllowedSystemCallScope. Wait-free; safe in a
/// signal handler.
PLATFORM_API bool isInAllowedSystemCall() noexcept;

/// Marks the one system call the render thread may make: ringing the feeder's doorbell, at
/// most once per 4,096 frames. A test that watches the render thread's system calls leaves
/// the ones made inside uncounted.
class PLATFORM_API AllowedSystemCallScope {
public:
    AllowedSystemCallScope() noexcept;
    ~AllowedSystemCallScope();
    AllowedSystemCallScope(const AllowedSystemCallScope&) = delete;
    AllowedSystemCallScope& operator=(const AllowedSystemCallScope&) = delete;

private:
    bool _previous;
};

}  // namespace platform::rt

/// Opens a render entry point (a graph node's render, a render callback): with the checks on,
/// the calling thread must be flagged as an audio thread.
#define QB_ASSERT_AUDIO_THREAD() \
    QB_ASSERT(!::platform::rt::audioThreadChecksEnabled() || ::platform::rt::isAudioThread())
