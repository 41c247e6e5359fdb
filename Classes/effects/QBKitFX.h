#pragma once
#include "Classes/effects/QBAbstractFX.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

/// The base of the wrappers over the effect kits set by ID (delay, chorus-flanger, phaser,
/// resonance filters): a subclass makes one kit for two channels at the render format's rate,
/// gives it its starting values and maps the knob to one kit setting. The kit value is computed
/// from the knob and the tempo on the control thread, kept apart from the knob, and sent to the
/// kit by the render thread at the start of a block when it differs from the kit's own value;
/// the wet/dry value likewise, to the kit's mix setting where the subclass names one. The kit
/// mixes and processes the deck's block in place. Owned by an effect slot; set up on the main
/// thread, processed on the render thread.
template <class Kit>
class QBKitFX : public QBAbstractFX {
public:
    /// Makes the kit at the format's rate with its starting values and maps the knob. Main
    /// thread; allocates.
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override
    {
        if (!QBAbstractFX::initWithFormat(format, maxFramesToRender) || !format.isValid()) return false;
        pCHandleVoid = makeKit(static_cast<float>(format.sampleRate));
        if (!pCHandleVoid) return false;
        setStartingValues(*pCHandleVoid);
        setParameterValue(parameterValue());
        return true;
    }

    /// Stores the knob and computes the kit value from it (a knob that is not a number keeps
    /// the last kit value). Wait-free.
    QB_REALTIME void setParameterValue(float value) noexcept override
    {
        QBAbstractFX::setParameterValue(value);
        if (std::isfinite(value)) m_kitValue.store(kitValueFor(value), std::memory_order_release);
    }

    /// The kit value the knob and tempo give, as the next block sends it. Any thread.
    float kitValue() const noexcept { return m_kitValue.load(std::memory_order_acquire); }
    /// Blocks the kit refused (a missing channel) since construction. The render thread, or a
    /// test's thread between blocks.
    std::uint32_t failedBlocks() const noexcept { return m_failedBlocks; }
    /// The kit, for the render thread and tests; null before initWithFormat().
    Kit* kit() noexcept { return pCHandleVoid.get(); }

    /// Switches the kit's bypass at the next block. Wait-free.
    void setBypass(bool bypass) noexcept { m_bypass.store(bypass, std::memory_order_release); }

    /// Steps: take over the switch (clearing the kit when the subclass asks for it), send the
    /// kit value and the wet/dry value where they changed, process the first two channels in
    /// place. Off, or with fewer than two channels, the buffer is not touched. Render thread;
    /// answers 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t*,
                                           const platform::RenderTime&, std::uint32_t*) noexcept override
    {
        Kit* kit = pCHandleVoid.get();
        if (takeOverEnabled() && !m_enabled && kit && m_resetsWhenSwitchedOff) kit->reset();
        if (!m_enabled || !kit || buffer.count() < 2) return 0;
        kit->setBypass(m_bypass.load(std::memory_order_acquire));
        takeOverSettings(*kit);
        const float value = kitValue();
        if (kit->parameter(m_knobParameterID) != value) {
            m_parameterValue = value;
            kit->setParameter(m_knobParameterID, value);
        }
        if (m_wetDryParameterID >= 0) {
            const float wetDry = m_newWetDryValue.load(std::memory_order_acquire);
            if (std::isfinite(wetDry) && kit->parameter(m_wetDryParameterID) != wetDry) {
                m_wetDryValue = wetDry;
                kit->setParameter(m_wetDryParameterID, wetDry);
            }
        }
        // Never past the end of either channel, whatever frame count the caller claims.
        const std::uint32_t frames = std::min({numFrames, buffer[0].sampleCount(), buffer[1].sampleCount()});
        float* const channels[2] = {buffer.channel(0), buffer.channel(1)};
        if (kit->process(channels, channels, frames) != 0)  // the render thread is the one writer
            ++m_failedBlocks;
        return 0;
    }

protected:
    /// A wrapper whose knob drives kit setting `knobParameterID` and whose wet/dry value drives
    /// `wetDryParameterID` (-1: none); `resetsWhenSwitchedOff` clears the kit at a switch-off.
    QBKitFX(int knobParameterID, int wetDryParameterID, bool resetsWhenSwitchedOff) noexcept
        : m_knobParameterID(knobParameterID),
          m_wetDryParameterID(wetDryParameterID),
          m_resetsWhenSwitchedOff(resetsWhenSwitchedOff)
    {
    }

    /// Main thread. The kit for two channels at `sampleRateHz`.
    virtual std::unique_ptr<Kit> makeKit(float sampleRateHz) const = 0;
    /// Main thread. Gives the new kit its starting values.
    virtual void setStartingValues(Kit& kit) const = 0;
    /// Any thread. The kit value of knob `knob` at the current tempo.
    QB_REALTIME virtual float kitValueFor(float knob) const noexcept = 0;
    /// Render thread, before the kit value is sent: hands the kit what the subclass keeps for
    /// it (the base: nothing).
    QB_REALTIME virtual void takeOverSettings(Kit&) noexcept {}

    std::unique_ptr<Kit> pCHandleVoid;  // the kit instance, owned

private:
    const int m_knobParameterID;
    const int m_wetDryParameterID;
    const bool m_resetsWhenSwitchedOff;
    std::atomic<float> m_kitValue{0.0f};
    std::atomic<bool> m_bypass{false};
    std::uint32_t m_failedBlocks = 0;  // render side
};
