/*
 * Adapts the delay kit to an effect slot, turning the knob into a beat-related echo time.
 * delaySecondsFor() picks the note value, and kitValueFor() feeds it the usable tempo and limits
 * the result. The kit starts from a fixed table of settings.
 */
#include "Classes/effects/QBDelay.h"

#include "Classes/effects/FXRegistry.h"

#include <algorithm>
#include <array>

namespace {
// Indexed by the kit's parameter ID, like the maxima below; both must keep the kit's order.
constexpr std::array<float, DelayKit::kParameterCount> kStartingValues{0.0f,      0.0f, 0.13f, 0.12f, 0.707107f,
                                                                      0.707107f, 0.2f, 0.3f,  1.0f};
constexpr std::array<float, DelayKit::kParameterCount> kMaxima{0.1f, 1.0f, 1.0f, 0.9999f, 1.0f, 1.0f, 0.9999f, 1.0f, 1.0f};
}  // namespace

const platform::ClassInfo& QBDelay::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBDelay>("QBDelay", QBAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(QBDelay, .shownName = "Echo");

QBDelay::QBDelay() : QBKitFX(DelayKit::kDelayTime, DelayKit::kMix, true) {}

std::unique_ptr<DelayKit> QBDelay::makeKit(float sampleRateHz) const
{
    return std::make_unique<DelayKit>(2, sampleRateHz, kMaxDelaySeconds, kKitTempo);
}

void QBDelay::setStartingValues(DelayKit& kit) const
{
    for (int id = 0; id < DelayKit::kParameterCount; ++id) kit.setParameter(id, kStartingValues[static_cast<std::size_t>(id)]);
}

QB_REALTIME double QBDelay::delaySecondsFor(float knob, float bpm) noexcept
{
    const double beatSeconds = bpm > 0.0f ? 60.0 / bpm : 0.5;
    const double v = knob;
    // Stays in force when no branch below matches, which is the case for a knob of 1 or more. At
    // 120 bpm a beat lasts 0.5 s, so knob 0.5 gives a quarter of it, 0.125 s.
    double fraction = 1.0 / 32.0;
    if (v <= 0.2) fraction = 1.0;
    else if (v <= 0.4) fraction = 1.0 / 2.0;
    else if (v <= 0.6) fraction = 1.0 / 4.0;
    else if (v <= 0.8) fraction = 1.0 / 8.0;
    else if (v < 1.0) fraction = 1.0 / 16.0;
    return beatSeconds * fraction;
}

// At 5 bpm a whole beat would be 12 s and is cut to 6 s; an unusable tempo arrives as 0 and gets
// the 0.5 s beat.
QB_REALTIME float QBDelay::kitValueFor(float knob) const noexcept
{
    // The line's capacity bounds the echo: a slow tempo never asks for more than it holds.
    return static_cast<float>(std::min<double>(delaySecondsFor(knob, usableBpm()), kMaxDelaySeconds));
}

float QBDelay::minValueForParamID(int id) noexcept { return id == DelayKit::kDelayTime ? 0.01f : 0.0f; }

float QBDelay::maxValueForParamID(int id) noexcept
{
    // An unknown ID answers 0, which keeps the index inside the table.
    return id >= 0 && id < DelayKit::kParameterCount ? kMaxima[static_cast<std::size_t>(id)] : 0.0f;
}
