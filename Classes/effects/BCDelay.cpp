#include "Classes/effects/BCDelay.h"

#include "Classes/effects/FXRegistry.h"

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
    m_kit.setDelayMs(130.0f);
    m_kit.setSmoothMs(0.0f);
    m_kit.setFeedbackPercent(60.0f);
    m_kit.setMixPercent(100.0f);
}

QB_REALTIME void BCDelay::applyParameterMapping(float knob) noexcept
{
    m_kit.setDelayMs(delayMsFor(knob, usableBpm()));
}

float BCDelay::delayMsFor(float knob, float bpm) noexcept
{
    const double beatSeconds = bpm > 0.0f ? 60.0 / bpm : 0.5;
    const double v = knob;
    double fraction = 1.0 / 32.0;
    if (v <= 0.2) fraction = 1.0;
    else if (v <= 0.4) fraction = 1.0 / 2.0;
    else if (v <= 0.6) fraction = 1.0 / 4.0;
    else if (v <= 0.8) fraction = 1.0 / 8.0;
    else if (v < 1.0) fraction = 1.0 / 16.0;
    return static_cast<float>(std::min(1000.0, beatSeconds * fraction * 1000.0));
}
