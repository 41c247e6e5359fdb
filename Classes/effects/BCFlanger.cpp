/*
 * Puts a flanger in the essentials pack at position 1 and gives it its starting sound.
 */
#include "Classes/effects/BCFlanger.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& BCFlanger::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCFlanger>("BCFlanger", BCAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(BCFlanger, .shownName = "Flanger", .pack = FXPackID::essentials, .positionInPack = 1);

BCFlanger::BCFlanger()
{
    // Only rate, delay and feedback are replaced by the knob mapping; the other settings made here
    // stay.
    m_kit.setGainDb(-2.5f);
    m_kit.setDryPercent(60.0f);
    m_kit.setFeedforwardPercent(70.0f);
    m_kit.setFeedbackPercent(85.0f);
    m_kit.setDelayMs(2.5f);
    m_kit.setDepthPercent(60.0f);
    m_kit.setRateHz(0.2f);
    m_kit.setShape(ModulatedDelayFlanger::Shape::triangle);
    m_kit.setPhasePercent(0.0f);
}

QB_REALTIME void BCFlanger::applyParameterMapping(float knob) noexcept
{
    // Knob 0 gives 0.1 Hz, 1.3 ms and 85 %; knob 1 gives 8.1 Hz, 2.3 ms and 90 %.
    m_kit.setRateHz(8.0f * knob + 0.1f);
    m_kit.setDelayMs(knob + 1.3f);
    m_kit.setFeedbackPercent(5.0f * knob + 85.0f);
}
