#pragma once

#include "Classes/dsp/SmoothedParameter.h"
#include "Platform/Foundation/Assert.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/// Runs an effect on a stereo block and mixes its output with the dry signal by the wet/dry
/// value w, linearly: out = dry × (1 − w) + processed × w. w glides to new values, so switching
/// between dry and wet never clicks. Keeps its own copy of the dry signal, sized in prepare();
/// a longer block is processed in pieces of at most that size. Owned by an effect wrapper next
/// to its effect; prepare() on the control thread, setWetDry() from any thread, process() on
/// the render thread.
class WetDryMix {
public:
    /// Time a changed wet/dry value takes to arrive.
    static constexpr double kGlideSeconds = 0.02;

    /// Fully wet.
    WetDryMix() noexcept;

    /// Control thread; allocates, not while processing. Sizes the dry copy for blocks of up to
    /// `maxFrames` frames; the current wet/dry value applies at once.
    void prepare(double sampleRateHz, std::uint32_t maxFrames);

    /// Any thread; wait-free. The wet share, clamped to 0..1; a non-finite value is ignored.
    QB_REALTIME void setWetDry(float wetDry) noexcept;
    /// Any thread. The wet share last set.
    float wetDry() const noexcept { return m_wet.target(); }

    /// Render thread. Lets the wet/dry value jump to its target.
    QB_REALTIME void reset() noexcept { m_wet.snapToTarget(); }

    /// Render thread. Takes the wet/dry target over for a block, as process() does; answers
    /// whether a block of `frames` would go through the effect alone, fully wet in one piece.
    QB_REALTIME bool passesWetOnly(std::uint32_t frames) noexcept {
        m_wet.latchTarget();
        return frames <= m_maxFrames && m_wet.value() == 1.0f && !m_wet.isGliding();
    }
    /// Render thread. Runs `effect.process(left, right, n)` over the block in pieces of at most
    /// the prepared size and mixes each piece with its dry signal; any block length.
    template <class Effect>
    QB_REALTIME void process(Effect& effect, float* left, float* right, std::uint32_t frames) noexcept {
        m_wet.latchTarget();
        for (std::uint32_t done = 0; done < frames;) {
            const std::uint32_t n = std::min(frames - done, m_maxFrames);
            const bool allWet = m_wet.value() == 1.0f && !m_wet.isGliding();
            if (!allWet)
                keepDry(left + done, right + done, n);
            effect.process(left + done, right + done, n);
            if (!allWet)
                mixWithDry(left + done, right + done, n);
            done += n;
        }
    }

private:
    QB_REALTIME void keepDry(const float* left, const float* right, std::uint32_t frames) noexcept;
    QB_REALTIME void mixWithDry(float* left, float* right, std::uint32_t frames) noexcept;

    SmoothedParameter m_wet;
    std::uint32_t m_maxFrames = 0;
    std::vector<float> m_dry[2];
};
