#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// A resampling player with fades, for the loopers that replay a recording at a pitch: reads a
/// stereo source at a rate (linear interpolation), fades in from its start and out before the
/// source runs out, or when its owner asks. Never reads outside the source. Embedded in its
/// effect; thread of that effect.
class SBBufferPlayPitchedFaded {
public:
    /// The source (not owned) and the frames of it to play; restarts from position 0, faded out.
    QB_REALTIME void restart(const float* left, const float* right, std::uint32_t length) noexcept;
    QB_REALTIME void setFadeLength(std::uint32_t frames) noexcept;
    void setRate(double rate) noexcept { m_rate = rate; }
    /// From here on the player fades out (until the next restart).
    void fadeOut() noexcept { m_fadingOut = true; }
    /// Renders `count` frames into the two outputs.
    QB_REALTIME void render(float* left, float* right, std::uint32_t count) noexcept;

    double rate() const noexcept { return m_rate; }
    double position() const noexcept { return m_position; }
    float fadeGain() const noexcept { return m_fade; }
    bool fadingOut() const noexcept { return m_fadingOut; }

private:
    const float* m_left = nullptr;
    const float* m_right = nullptr;
    std::uint32_t m_length = 0;
    double m_position = 0.0;
    double m_rate = 1.0;
    std::uint32_t m_fadeLength = 44;
    float m_fade = 0.0f;
    float m_fadeStep = 1.0f / 44.0f;
    bool m_fadingOut = false;
};
