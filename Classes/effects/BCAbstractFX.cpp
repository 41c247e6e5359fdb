/*
 * Carries knob, switch and wet/dry changes into a stereo filter at block boundaries.
 * setParameterValue() only raises a flag; beginBlock() consumes it on the render thread, and
 * processMixed() then lets the mixer call back into this object's process().
 */
#include "Classes/effects/BCAbstractFX.h"

#include <algorithm>
#include <cmath>

const platform::ClassInfo& BCAbstractFX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCAbstractFX>("BCAbstractFX", QBAbstractFX::staticClassInfo());
    return info;
}

bool BCAbstractFX::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    if (!QBAbstractFX::initWithFormat(format, maxFramesToRender) || !format.isValid() || maxFramesToRender == 0)
        return false;
    prepareKit(format.sampleRate);
    // Set before prepare(), which ends by jumping to the target, so the first block starts at this
    // value without a glide.
    m_mix.setWetDry(wetDryValue());
    m_mix.prepare(format.sampleRate, maxFramesToRender);
    return true;
}

QB_REALTIME void BCAbstractFX::setParameterValue(float value) noexcept
{
    QBAbstractFX::setParameterValue(value);
    m_parameterPending.store(true, std::memory_order_release);
}

QB_REALTIME std::int32_t BCAbstractFX::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t*,
                                         const platform::RenderTime&, std::uint32_t*) noexcept
{
    std::uint32_t frames = 0;
    if (beginBlock(buffer, numFrames, frames)) processMixed(buffer, frames);
    return 0;
}

QB_REALTIME bool BCAbstractFX::beginBlock(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                          std::uint32_t& frames) noexcept
{
    // Handled before the early return below, the only point a switched-off block reaches.
    if (takeOverEnabled() && !m_enabled) {
        resetKit();
        m_mix.reset();
    }
    if (!m_enabled || buffer.count() < 2) return false;
    // The flag is cleared before the knob is read, so a value stored in between raises it again
    // and is mapped next block. While switched off the flag stays up, and the first enabled block
    // catches up.
    if (m_parameterPending.exchange(false, std::memory_order_acq_rel)) {
        const float knob = parameterValue();
        if (std::isfinite(knob)) {  // a broken knob value keeps the last good setting
            m_parameterValue = knob;
            applyParameterMapping(knob);
        }
    }
    // Never past the end of either channel, whatever frame count the caller claims.
    frames = std::min({numFrames, buffer[0].sampleCount(), buffer[1].sampleCount()});
    m_mix.setWetDry(wetDryValue());
    return true;
}

QB_REALTIME void BCAbstractFX::processMixed(platform::AudioBuffers& buffer, std::uint32_t frames) noexcept
{
    m_mix.process(*this, buffer.channel(0), buffer.channel(1), frames);
}
