/*
 * Supplies the echo's starting settings and its knob mapping; the block processing comes from the
 * base classes.
 */
#include "Classes/effects/BCDelay.h"

#include "Classes/effects/FXRegistry.h"
#include "Classes/effects/QBDelay.h"

#include <algorithm>

const platform::ClassInfo& BCDelay::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCDelay>("BCDelay", BCAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(BCDelay, .shownName = "Echo", .pack = FXPackID::essentials, .positionInPack = 0);

BCDelay::BCDelay() : BCKitFX(kMaxDelayMs)
{
    m_kit.setGainDb(-2.0f);
    // Provisional: the knob mapping is pending from construction, so the first enabled block
    // replaces this with delayMsFor().
    m_kit.setDelayMs(130.0f);
    m_kit.setSmoothMs(0.0f);
    m_kit.setFeedbackPercent(60.0f);
    m_kit.setMixPercent(100.0f);
}

QB_REALTIME void BCDelay::applyParameterMapping(float knob) noexcept
{
    m_kit.setDelayMs(delayMsFor(knob, usableBpm()));
}

// Converts seconds to milliseconds before capping: 0.5 s gives 500, while 1.5 s gives 1000 instead
// of 1500.
float BCDelay::delayMsFor(float knob, float bpm) noexcept
{
    // The same note values of the beat as the kit delay's, capped at the echo's memory.
    return static_cast<float>(std::min<double>(kMaxDelayMs, QBDelay::delaySecondsFor(knob, bpm) * 1000.0));
}
