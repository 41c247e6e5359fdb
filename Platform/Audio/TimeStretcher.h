#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <memory>

namespace platform {

/// Which of the stretching kit's engines runs: the faster one costs about a quarter of the
/// finer one and serves a deck's key lock.
enum class StretchEngine : std::uint8_t { faster, finer };

/// Time-stretching and pitch-shifting of a stream of non-interleaved float frames in real time
/// (Rubber Band 3 in its real-time mode, on the calling thread only). Input goes in with
/// process(), the stretched output comes out with retrieve(); the kit keeps no count of the
/// input it has consumed, so a caller that follows positions through it starts each run with
/// preferredStartPad() silent frames and drops startDelay() output frames, after which output
/// frame k stands for input frame k × (1 ÷ time ratio).
///
/// Made and destroyed outside the render thread; every other call on the one thread that
/// owns it (a key-lock worker), which must not be the audio I/O thread: a call may take longer
/// than a render cycle. After the first process() calls of a run no call allocates.
class PLATFORM_API TimeStretcher {
public:
    /// A stretcher for `channels` channels at `sampleRate`, taking at most `maxProcessFrames`
    /// frames per process() call.
    static Result<std::unique_ptr<TimeStretcher>> make(double sampleRate, std::uint32_t channels, StretchEngine engine,
                                                       std::uint32_t maxProcessFrames);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher&) = delete;
    TimeStretcher& operator=(const TimeStretcher&) = delete;

    /// Output duration ÷ input duration (1 ÷ playback rate).
    void setTimeRatio(double ratio) noexcept;
    /// Frequency factor (2.0: an octave up).
    void setPitchScale(double scale) noexcept;
    double timeRatio() const noexcept;
    double pitchScale() const noexcept;
    /// Forgets all input and output; a new run starts.
    void reset() noexcept;
    /// Silent input frames that align the output of a new run with its input.
    QB_REALTIME std::uint32_t preferredStartPad() const noexcept;
    /// Output frames of a new run (after the pad) that come before the first input frame.
    QB_REALTIME std::uint32_t startDelay() const noexcept;
    /// Input frames the kit wants before it can make more output (0: output is waiting).
    QB_REALTIME std::uint32_t samplesRequired() const noexcept;
    /// Hands over `frames` frames (at most maxProcessFrames), one pointer per channel.
    QB_REALTIME void process(const float* const* input, std::uint32_t frames) noexcept;
    /// Output frames ready to retrieve.
    QB_REALTIME std::uint32_t available() const noexcept;
    /// Moves up to `frames` ready frames into `output`; answers how many.
    QB_REALTIME std::uint32_t retrieve(float* const* output, std::uint32_t frames) noexcept;

    std::uint32_t channelCount() const noexcept { return _channels; }
    std::uint32_t maxProcessFrames() const noexcept { return _maxProcessFrames; }
    double sampleRate() const noexcept { return _sampleRate; }

private:
    struct Impl;
    TimeStretcher(double sampleRate, std::uint32_t channels, std::uint32_t maxProcessFrames, std::unique_ptr<Impl> impl);

    double _sampleRate;
    std::uint32_t _channels;
    std::uint32_t _maxProcessFrames;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
