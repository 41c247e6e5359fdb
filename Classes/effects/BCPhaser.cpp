/*
 * Puts a phaser in the essentials pack at position 2 and gives it its starting sound.
 */
#include "Classes/effects/BCPhaser.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& BCPhaser::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCPhaser>("BCPhaser", BCAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(BCPhaser, .shownName = "Phaser", .pack = FXPackID::essentials, .positionInPack = 2);

BCPhaser::BCPhaser()
{
    m_kit.setGainDb(0.0f);
    m_kit.setDryPercent(100.0f);
    m_kit.setWetPercent(-40.0f);
    m_kit.setFeedbackPercent(-85.0f);
    m_kit.setStages(23);
    m_kit.setDepthPercent(60.0f);
    m_kit.setRateHz(0.2f);
    m_kit.setShape(AllPassPhaser::Shape::triangle);
    m_kit.setPhasePercent(0.0f);
}

QB_REALTIME void BCPhaser::applyParameterMapping(float knob) noexcept
{
    // The rate runs from 0.1 Hz at knob 0 to 8.1 Hz at knob 1.
    m_kit.setRateHz(8.0f * knob + 0.1f);
    // The depth is a step, not a ramp: just under 0.4 it is 72, from 0.4 on 30.
    m_kit.setDepthPercent(knob < 0.4f ? 72.0f : 30.0f);
}
