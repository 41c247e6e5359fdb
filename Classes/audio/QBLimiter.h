#pragma once
#include "Classes/dsp/StereoPeakLimiter.h"
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/RealTime/RenderBorrowed.h"
#include "Platform/RealTime/RenderEpoch.h"

#include <atomic>
#include <cstdint>
#include <memory>

/// Keeps the mix below full scale: a render notification on the matrix mixer limits the
/// rendered main mix (channels 0–1) and, on a route with more than three outputs, the cue
/// mix (channels 2–3) in place, each pair with its own stereo peak limiter (threshold −1 dB,
/// attack 10 µs, release 0.3 s, channels linked except the main pair with split output).
/// Off, the mix passes unchanged. Made by the audio controller with the graph and kept across
/// rebuilds. Configured on the main thread; processes on the render thread.
class QBLimiter final : public platform::Object {
    QB_OBJECT(QBLimiter)
public:
    static constexpr float kThresholdDecibels = -1.0f;
    static constexpr float kAttackSeconds = 0.00001f;
    static constexpr float kReleaseSeconds = 0.3f;

    static inline const platform::Key kEnabled{"enabled"};
    static inline const platform::Key kMultiChannelOutput{"multiChannelOutput"};
    static inline const platform::Key kUseSplitOutput{"useSplitOutput"};

    /// A limiter for `format`'s rate; null when it cannot be set up (no rate). The frame
    /// count is not needed: the limiters keep no buffers.
    static platform::Ref<QBLimiter> limiterWithFormat(const platform::StreamFormat& format,
                                                      std::uint32_t maxFramesToRender);
    QBLimiter();
    ~QBLimiter() override;

    /// Makes the two limiters for `format`; false when the format has no rate.
    bool setupWithFormat(const platform::StreamFormat& format);
    /// New limiters for `format`, swapped in between render cycles: the old ones are freed
    /// here once the render thread no longer uses them. Main thread; may wait for one cycle.
    void setRenderFormat(const platform::StreamFormat& format);
    /// Drops both limiters; processing then does nothing. Main thread.
    void destroy();

    bool enabled() const noexcept { return m_enabled.load(std::memory_order_acquire); }
    void setEnabled(bool enabled) noexcept { m_enabled.store(enabled, std::memory_order_release); }
    bool multiChannelOutput() const noexcept { return m_multiChannelOutput.load(std::memory_order_acquire); }
    void setMultiChannelOutput(bool multi) noexcept { m_multiChannelOutput.store(multi, std::memory_order_release); }
    /// With split output the main pair carries two different mono mixes: its channels are
    /// limited each on its own. Main thread.
    bool useSplitOutput() const noexcept { return m_useSplitOutput; }
    void setUseSplitOutput(bool split);

    /// Adds or removes the limiter's render notification on `unit`; a failure is logged.
    bool addToAudioUnit(platform::AudioProcessor* unit);
    bool removeFromAudioUnit(platform::AudioProcessor* unit);

    /// Limits `buffer` in place: the main pair, and the cue pair with multi-channel output.
    /// Render thread; wait-free. Answers 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames) noexcept;

private:
    struct Instances {
        explicit Instances(const StereoPeakLimiter::Settings& settings) : pair{{StereoPeakLimiter(settings), StereoPeakLimiter(settings)}} {}
        std::array<StereoPeakLimiter, 2> pair;
    };

    QB_REALTIME static platform::Status renderNotification(void* context, std::uint32_t& flags,
                                                           const platform::RenderTime& time, std::uint32_t bus,
                                                           std::uint32_t frames, platform::AudioBuffers& io) noexcept;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_multiChannelOutput{false};
    bool m_useSplitOutput = false;
    platform::rt::RenderEpoch m_renderCycles;
    platform::rt::RenderBorrowed<Instances> m_instances{m_renderCycles};   // replaced on the main thread
};
