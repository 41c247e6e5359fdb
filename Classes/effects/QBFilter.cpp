/*
 * Turns one knob into a low-pass and a high-pass run in series, with at most one of them turned
 * away from zero at a time. On the main thread setupWithFormat() builds a pair and publishes it
 * under a new generation number. On the render thread processBuffer() pulls the input, sends the
 * knob to the pair when the knob or the generation has changed, and filters in place. The knob and
 * the switch are atomics, so controls can write them during rendering.
 */
#include "Classes/effects/QBFilter.h"

#include <cmath>
#include <utility>

const platform::ClassInfo& QBFilter::staticClassInfo()
{
    // The keys the audio controller binds the deck's filter knob to.
    static const auto info =
        platform::ClassInfo::describe<QBFilter>("QBFilter", DJAbstractProcessingUnit::staticClassInfo())
            .property(platform::Key("parameterValue"), &QBFilter::parameterValue, &QBFilter::setParameterValue)
            .property(platform::Key("enabled"), &QBFilter::enabled, &QBFilter::setEnabled);
    return info;
}

QBFilter::QBFilter(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
    : DJAbstractProcessingUnit(format, maxFramesToRender)
{
}

platform::Ref<QBFilter> QBFilter::filterWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    auto filter = platform::make<QBFilter>(format, maxFramesToRender);
    // A stage whose filters fail to initialise is dropped here, so callers get either a working
    // stage or null.
    if (!filter->setupWithFormat(format)) return {};
    return filter;
}

// Stretches the upper half of the knob over 0..1: 0.75 gives 0.5 and 1.0 gives 1.0, while 0.5 and
// below give 0. NaN would pass through, which is why processBuffer() checks for a finite knob
// first.
float QBFilter::highPassKnobFor(float knob) noexcept
{
    return knob <= kNeutralKnob ? 0.0f : static_cast<float>(2.0 * (static_cast<double>(knob) - 0.5));
}

bool QBFilter::setupWithFormat(const platform::StreamFormat& format)
{
    auto lowPass = platform::make<BCLowPassFilter>();
    auto highPass = platform::make<BCHighPassFilter>();
    // Returning before anything is published leaves the previous pair in use.
    if (!lowPass->initWithFormat(format, maxFramesToRender()) || !highPass->initWithFormat(format, maxFramesToRender()))
        return false;
    // The halves always run; the stage's own switch decides whether they are reached, so a
    // stage built while off still filters once it is switched on.
    for (QBAbstractFX* half : {static_cast<QBAbstractFX*>(lowPass.get()), static_cast<QBAbstractFX*>(highPass.get())}) {
        half->setEnabled(true);
        half->setWetDryValue(1.0f);
    }
    m_halves.update([&](Halves& halves) {
        // The higher generation makes processBuffer() send the knob to the new filters even if it
        // has not moved.
        halves = Halves{lowPass.get(), highPass.get(), halves.generation + 1};
        return true;
    });
    std::swap(m_lpFilter, lowPass);
    std::swap(m_hpFilter, highPass);
    return true;  // the render thread has let go of the previous filters: they are released here
}

void QBFilter::setRenderFormat(const platform::StreamFormat& format)
{
    setupWithFormat(format);
}

QB_REALTIME std::int32_t QBFilter::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                     std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                     std::uint32_t* renderProcessFlags) noexcept
{
    std::int32_t status = 0;
    // Pulled before the switch is checked, so a stage that is off still passes its input on.
    if (DJRealTimeProcessing* input = inputProcessor())
        status = input->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    if (!m_enabled.load(std::memory_order_acquire)) return status;
    const platform::rt::RenderSnapshot<Halves>::Reading halves(m_halves);
    if (!halves->lowPass || !halves->highPass) return status;
    const float knob = m_newParameterValue.load(std::memory_order_acquire);
    // The first pair has generation 1 and m_knobGeneration starts at 0, so its first block with a
    // finite knob always sends it. A knob that is not finite leaves the generation unrecorded, and
    // the next finite one is sent.
    if (std::isfinite(knob) && (m_knobGeneration != halves->generation || knob != m_parameterValue)) {
        m_knobGeneration = halves->generation;
        m_parameterValue = knob;
        halves->lowPass->setParameterValue(lowPassKnobFor(knob));
        halves->highPass->setParameterValue(highPassKnobFor(knob));
    }
    BCResonantFilterFX::processInSeries(*halves->lowPass, *halves->highPass, buffer, numFrames);
    return status;
}
