/*
 * Sets up the shared resonant filter, turns knob positions into cutoff and boost, and runs two
 * such effects one after the other.
 */
#include "Classes/effects/BCResonantFilterFX.h"

const platform::ClassInfo& BCResonantFilterFX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCResonantFilterFX>("BCResonantFilterFX", BCAbstractFX::staticClassInfo());
    return info;
}

// The start cutoff is passed in because cutoffHzForKnob() cannot reach the subclass while this
// constructor runs.
BCResonantFilterFX::BCResonantFilterFX(ResonantFilter::Response response, float startHz) : BCKitFX(response)
{
    m_kit.setFrequencyHz(startHz);
    m_kit.setBoostDb(kBoostDb);
}

QB_REALTIME void BCResonantFilterFX::processInSeries(BCResonantFilterFX& first, BCResonantFilterFX& second,
                                                     platform::AudioBuffers& buffer, std::uint32_t numFrames) noexcept
{
    // Each wrapper's switch, knob and wet/dry touch only its own state, so taking both over
    // before either runs changes nothing.
    std::uint32_t firstFrames = 0, secondFrames = 0;
    const bool firstOn = first.beginBlock(buffer, numFrames, firstFrames);
    const bool secondOn = second.beginBlock(buffer, numFrames, secondFrames);
    // The shared pass needs one frame count for both filters and no dry signal to mix in;
    // otherwise each effect runs on its own.
    if (firstOn && secondOn && firstFrames == secondFrames && first.passesWetOnly(firstFrames) &&
        second.passesWetOnly(secondFrames)) {
        ResonantFilter::processInSeries(first.m_kit, second.m_kit, buffer.channel(0), buffer.channel(1), firstFrames);
        return;
    }
    if (firstOn) first.processMixed(buffer, firstFrames);
    // Runs after the first effect, since it filters that effect's output in the same buffer.
    if (secondOn) second.processMixed(buffer, secondFrames);
}

QB_REALTIME void BCResonantFilterFX::applyParameterMapping(float knob) noexcept
{
    const float frequency = cutoffHzForKnob(knob);
    m_kit.setFrequencyHz(frequency);
    // A cutoff of 499 Hz gets 0 dB, one of exactly 500 Hz gets 10 dB.
    m_kit.setBoostDb(boostDbFor(frequency));
}
