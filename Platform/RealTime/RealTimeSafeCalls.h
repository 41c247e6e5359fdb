#pragma once

namespace platform::rt {

/// A library function that a QB_REALTIME function may call although the library does not
/// mark it: its qualified name and why it allocates, locks and blocks on nothing there.
struct RealTimeSafeCall {
    const char* name;
    const char* reason;
};

/// The one list of such calls. tools/realtime-check.py reads it, each entry a brace pair of a
/// quoted name and a quoted reason: a call leaves the list when its reason no longer holds, and
/// a call added here needs a reason a reader can check. "A calls B" allows B inside A alone.
inline constexpr RealTimeSafeCall kRealTimeSafeCalls[] = {
    // Functions of the standard library that the compiler turns into casts or builtins.
    {"std::move", "a cast the compiler folds away"},
    {"std::forward", "a cast the compiler folds away"},
    {"std::__addressof", "the compiler's builtin address-of"},
    {"std::addressof", "the compiler's builtin address-of"},
    // Reading the monotonic clock: the C library reads it from the kernel's shared page,
    // without a system call or a lock.
    {"std::chrono::_V2::steady_clock::now", "reads the monotonic clock from the kernel's shared page"},
    // The C library's memory and maths functions: they work on the caller's memory only.
    {"memcpy", "copies within memory the caller owns; no allocation, no lock"},
    {"memmove", "copies within memory the caller owns; no allocation, no lock"},
    {"memset", "fills memory the caller owns; no allocation, no lock"},
    {"copysign", "a pure maths function of the C library"},
    {"copysignf", "a pure maths function of the C library"},
    {"fabs", "a pure maths function of the C library"},
    {"fabsf", "a pure maths function of the C library"},
    {"abs", "a pure maths function of the C library"},
    {"fmaf", "a pure maths function of the C library"},
    {"fma", "a pure maths function of the C library"},
    {"exp2", "a pure maths function of the C library"},
    {"log2", "a pure maths function of the C library"},
    {"log2f", "a pure maths function of the C library"},
    {"sqrtf", "a pure maths function of the C library"},
    {"sqrt", "a pure maths function of the C library"},
    {"expf", "a pure maths function of the C library"},
    {"exp", "a pure maths function of the C library"},
    {"exp2f", "a pure maths function of the C library"},
    {"logf", "a pure maths function of the C library"},
    {"log", "a pure maths function of the C library"},
    {"log10f", "a pure maths function of the C library"},
    {"log10", "a pure maths function of the C library"},
    {"powf", "a pure maths function of the C library"},
    {"pow", "a pure maths function of the C library"},
    {"sinf", "a pure maths function of the C library"},
    {"sin", "a pure maths function of the C library"},
    {"cosf", "a pure maths function of the C library"},
    {"cos", "a pure maths function of the C library"},
    {"tanf", "a pure maths function of the C library"},
    {"tan", "a pure maths function of the C library"},
    {"tanhf", "a pure maths function of the C library"},
    {"tanh", "a pure maths function of the C library"},
    {"atanf", "a pure maths function of the C library"},
    {"floorf", "a pure maths function of the C library"},
    {"floor", "a pure maths function of the C library"},
    {"ceilf", "a pure maths function of the C library"},
    {"ceil", "a pure maths function of the C library"},
    {"truncf", "a pure maths function of the C library"},
    {"trunc", "a pure maths function of the C library"},
    {"roundf", "a pure maths function of the C library"},
    {"round", "a pure maths function of the C library"},
    {"lrintf", "a pure maths function of the C library"},
    {"lround", "a pure maths function of the C library"},
    {"fmodf", "a pure maths function of the C library"},
    {"fmod", "a pure maths function of the C library"},
    {"modf", "a pure maths function of the C library"},
    // A broken invariant ends the program: no render cycle goes on after it.
    {"platform::detail::assertionFailed", "stops the program when an invariant breaks"},
    // The waits of the render path, each in the one place that makes it.
    {"platform::rt::MainLoopDoorbell::ring calls write",
     "adds one to the doorbell's eventfd, opened non-blocking: the write never waits"},
    {"AUCAAbstractFX::resetUnit calls platform::AudioProcessor::reset",
     "the one unit it opens is an effect named by subtype, the reverb, whose reset only clears its preallocated lines"},
    {"QBAudioFilePlayer::renderRead calls std::unique_lock::unlock",
     "lets go of the kit's YieldingLock that it took by try_lock and checked: an atomic store; "
     "the library's throw for a lock not held cannot be reached"},
    {"QBAudioThreadManager::tryWakeupReadThread calls std::unique_lock::unique_lock",
     "tries the doorbell's mutex once (std::try_to_lock, pthread_mutex_trylock): it never waits"},
    {"QBAudioThreadManager::tryWakeupReadThread calls std::unique_lock::unlock",
     "lets go of the doorbell's mutex that it took: a futex wake when the feeder is about to "
     "wait on it, inside the render thread's one allowed system call; the throw for a lock not "
     "held cannot be reached"},
    {"QBAudioThreadManager::tryWakeupReadThread calls std::condition_variable::notify_one",
     "wakes the feeder: the render thread's one allowed system call, inside an "
     "AllowedSystemCallScope"},
    {"QBAudioFilePlayer::renderRead calls platform::rt::restFor",
     "only a worker that pulls ahead of time rests, through the kit, to give the feeder time; "
     "the audio I/O thread never passes there"},
    // The libraries behind the render path, called the way that keeps them real-time safe.
    {"soxr_process", "on a converter made, with its buffers, before the render thread uses it, "
                     "soxr resamples into the caller's buffers without allocating or locking"},
    {"soxr_set_io_ratio", "on a converter made for a varying ratio, soxr moves to the new ratio "
                          "in the state it holds, without allocating or locking"},
    {"RubberBand::RubberBandStretcher::process",
     "in real-time mode without threads (OptionProcessRealTime | OptionThreadingNever) the "
     "stretcher works in buffers sized when it was made; it runs on the key-lock worker only"},
    {"RubberBand::RubberBandStretcher::available", "reads a count of the stretcher's own ring"},
    {"RubberBand::RubberBandStretcher::retrieve",
     "copies ready frames out of the stretcher's ring into the caller's buffers"},
    {"RubberBand::RubberBandStretcher::getSamplesRequired", "reads a count the stretcher keeps"},
    {"RubberBand::RubberBandStretcher::getStartDelay", "reads a count the stretcher keeps"},
    {"RubberBand::RubberBandStretcher::getPreferredStartPad", "reads a count the stretcher keeps"},
};

}  // namespace platform::rt
