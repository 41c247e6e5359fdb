/*
 * Supplies the phaser's kit, starting values and knob mapping to QBKitFX, which does the block
 * processing, and registers the effect with the shown name "Phaser".
 */
#include "Classes/effects/QBPhaser.h"

#include "Classes/effects/FXRegistry.h"

#include <array>

namespace {
// Both tables are indexed by kit setting ID, so their order must follow the kit's numbering.
constexpr std::array<float, PhaserKit::kParameterCount> kStartingValues{0.170833f, 2.0f, 0.779089f, 0.7875f,
                                                                       0.454167f, 0.0f, 0.5f,      1.0f};
constexpr std::array<float, PhaserKit::kParameterCount> kMaxima{1.0f, 3.0f, 0.9999f, 1.0f, 1.0f, 0.999f, 1.0f, 1.0f};
}  // namespace

const platform::ClassInfo& QBPhaser::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBPhaser>("QBPhaser", QBAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(QBPhaser, .shownName = "Phaser");

QBPhaser::QBPhaser() : QBKitFX(PhaserKit::kRate, PhaserKit::kMix, false) {}

std::unique_ptr<PhaserKit> QBPhaser::makeKit(float sampleRateHz) const
{
    // Two channels, matching the pair QBKitFX::processBuffer() hands to the kit.
    return std::make_unique<PhaserKit>(2, sampleRateHz);
}

void QBPhaser::setStartingValues(PhaserKit& kit) const
{
    // The rate and mix set here are provisional: the first processed block replaces them with the
    // knob's and the wet/dry value where they differ.
    for (int id = 0; id < PhaserKit::kParameterCount; ++id) kit.setParameter(id, kStartingValues[static_cast<std::size_t>(id)]);
    kit.setBypass(false);
}

QB_REALTIME float QBPhaser::kitValueFor(float knob) const noexcept
{
    // Linear over the rate's range; with a minimum of 0, knob 0.5 gives half the maximum. The
    // tempo plays no part.
    return minValueForParamID(PhaserKit::kRate) + (maxValueForParamID(PhaserKit::kRate) - minValueForParamID(PhaserKit::kRate)) * knob;
}

float QBPhaser::minValueForParamID(int) noexcept { return 0.0f; }

float QBPhaser::maxValueForParamID(int id) noexcept
{
    // ID 1 gives 3.0; an ID outside the table gives 0 instead of reading past it.
    return id >= 0 && id < PhaserKit::kParameterCount ? kMaxima[static_cast<std::size_t>(id)] : 0.0f;
}
