#pragma once

#include "Platform/Foundation/Assert.h"

#include <atomic>
#include <cstdint>

/// One effect parameter: a target written by the control thread and a render-side value that
/// glides linearly to it over a fixed number of frames, so parameter jumps never click.
/// Owned by the effect that uses it. setTarget() and target() are safe from any thread; the
/// rest belongs to the render thread once processing has started.
class SmoothedParameter {
public:
    /// Starts at `initial`, with the render-side value already there.
    explicit SmoothedParameter(float initial) noexcept;

    /// Not copyable: the target is shared with the control thread.
    SmoothedParameter(const SmoothedParameter&) = delete;
    SmoothedParameter& operator=(const SmoothedParameter&) = delete;

    /// Any thread; wait-free. Publishes a new target; a non-finite value is ignored.
    QB_REALTIME void setTarget(float value) noexcept;
    /// Any thread; wait-free. The last published target.
    float target() const noexcept;

    /// Control thread, before processing starts. Length of a full glide, at least one frame.
    QB_REALTIME void setRampFrames(std::uint32_t frames) noexcept;

    /// Render thread. Jumps the render-side value to the current target.
    QB_REALTIME void snapToTarget() noexcept;
    /// Render thread, once per block. Takes over the current target; a new one restarts the
    /// glide from the value reached so far.
    QB_REALTIME void latchTarget() noexcept;
    /// Render thread. Moves `frames` frames along the glide to the latched target; answers the
    /// value reached.
    QB_REALTIME float advance(std::uint32_t frames) noexcept;
    /// The stretch of a glide one block covers: the value at its first frame and the change
    /// per frame, for interpolating inside the block.
    struct Ramp {
        float start;
        float step;
    };
    /// Render thread. Advances `frames` frames, as advance() does, and answers the stretch.
    QB_REALTIME Ramp advanceRamp(std::uint32_t frames) noexcept
    {
        const float start = m_current;
        return {start, (advance(frames) - start) / static_cast<float>(frames == 0 ? 1 : frames)};
    }
    /// Render thread. The render-side value.
    QB_REALTIME float value() const noexcept { return m_current; }
    /// Render thread. Whether the render-side value still differs from the latched target.
    QB_REALTIME bool isGliding() const noexcept { return m_current != m_glideTarget; }

private:
    std::atomic<float> m_target;
    float m_current;
    float m_glideTarget;
    float m_step = 0.0f;
    std::uint32_t m_rampFrames = 1;
};
