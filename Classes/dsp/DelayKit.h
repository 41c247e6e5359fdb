#pragma once

#include "Classes/dsp/DelayLine.h"
#include "Classes/dsp/KitParameters.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// A stereo echo set by ID, the kit under the tempo-synced delay wrapper: each channel repeats
/// its input after the delay time, the repeats fed back into their own channel and across to the
/// other, darkened by a one-pole low-pass in the loop, and added to the dry signal at each
/// channel's level times the mix. A change of delay time cross-fades from the old repeats to the
/// new (over the glide time, never shorter than kMinCrossfadeSeconds), so a tempo change never
/// clicks. Every delay is clamped to the line made at construction, whatever the time or tempo.
/// Made and destroyed on the control thread (it allocates its lines there); set and processed
/// on the render thread, wait-free.
///
/// Settings by ID (the ranges setting clamps to):
/// | ID | setting | range |
/// |---|---|---|
/// | 0 | glide of delay-time changes, s | 0 .. 0.1 |
/// | 1 | right channel's delay longer by this share of the delay time | 0 .. 1 |
/// | 2 | delay time, s (beats when made with a tempo) | 0.001 .. the longest delay |
/// | 3 | cross feedback: each channel's repeats into the other | 0 .. 0.9999 |
/// | 4 | left repeats' level | 0 .. 1 |
/// | 5 | right repeats' level | 0 .. 1 |
/// | 6 | feedback: each channel's repeats into itself | 0 .. 0.9999 |
/// | 7 | damping of the repeats (0 open, 1 dark) | 0 .. 0.9999 |
/// | 8 | mix: share of the repeats added to the dry signal | 0 .. 1 |
class DelayKit {
public:
    enum Parameter : int {
        kGlideSeconds = 0,
        kRightOffset = 1,
        kDelayTime = 2,
        kCrossFeedback = 3,
        kLeftLevel = 4,
        kRightLevel = 5,
        kFeedback = 6,
        kDamping = 7,
        kMix = 8,
    };
    static constexpr int kParameterCount = 9;
    static constexpr double kMinCrossfadeSeconds = 0.01;
    /// Largest loop gain (feedback and cross feedback together) actually applied.
    static constexpr float kMaxLoopGain = 0.98f;

    /// A kit for `channels` (1 or 2; more are not processed) at `sampleRateHz`, able to delay by
    /// up to `maxDelaySeconds` (at least 0.01 s). With `beatTempoBpm` above 0 the delay time is
    /// given in beats of that tempo, else in seconds. Settings start at: glide 0, offset 0,
    /// 0.25, no cross feedback, levels 0.707107, feedback 0.5, damping 0, mix 1. Allocates.
    DelayKit(std::uint32_t channels, float sampleRateHz, float maxDelaySeconds, float beatTempoBpm);

    /// Sets setting `id` (table above); false for an unknown ID or a value that is not a number.
    QB_REALTIME bool setParameter(int id, float value) noexcept { return m_parameters.set(id, value); }
    /// Setting `id` as set (clamped); 0 for an unknown ID.
    QB_REALTIME float parameter(int id) const noexcept { return m_parameters.get(id); }
    /// The longest delay the line holds, in seconds.
    double maxDelaySeconds() const noexcept;
    /// The delay channel `channel` plays now or fades to, in frames (clamped to the line).
    QB_REALTIME double delayFrames(std::uint32_t channel) const noexcept;

    /// A bypassed kit leaves its blocks as they are and keeps its state.
    QB_REALTIME void setBypass(bool bypass) noexcept { m_bypass = bypass; }
    bool isBypassed() const noexcept { return m_bypass; }
    /// Empties the lines and ends any cross-fade.
    QB_REALTIME void reset() noexcept;
    /// Processes `frames` frames from `in` to `out` (one pointer a channel; the same pointers
    /// process in place); answers kKitProcessed, or kKitMissingChannel for a null pointer.
    QB_REALTIME int process(const float* const* in, float* const* out, std::uint32_t frames) noexcept;

private:
    QB_REALTIME double targetDelayFrames(std::uint32_t channel) const noexcept;
    QB_REALTIME void followDelayTime() noexcept;

    std::uint32_t m_channels;
    double m_sampleRateHz;
    double m_beatTempoBpm;
    KitParameters<kParameterCount> m_parameters;
    DelayLine m_lines[2];
    float m_loop[2] = {0.0f, 0.0f};  // the damped feedback of each channel
    double m_delayFrames[2] = {1.0, 1.0};  // heard now
    double m_nextDelayFrames[2] = {1.0, 1.0};  // faded in
    std::uint32_t m_fadeFrames = 0;  // 0 when no cross-fade runs
    std::uint32_t m_fadePosition = 0;
    bool m_bypass = false;
};
