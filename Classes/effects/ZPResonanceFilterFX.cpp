/*
 * Builds the resonance filter kit for both wrappers and loads its starting values, using the
 * response and cutoff each subclass fixed at construction.
 */
#include "Classes/effects/ZPResonanceFilterFX.h"

const platform::ClassInfo& ZPResonanceFilterFX::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<ZPResonanceFilterFX>("ZPResonanceFilterFX", QBAbstractFX::staticClassInfo());
    return info;
}

// Both subclasses pass the cutoff their own curve gives at knob 0 (20 Hz and 20000 Hz), so
// starting value and knob agree there.
ZPResonanceFilterFX::ZPResonanceFilterFX(ResonanceFilterKit::Response response, float startingCutoffHz) noexcept
    : QBKitFX(ResonanceFilterKit::kCutoff, -1, true), m_response(response), m_startingCutoffHz(startingCutoffHz)
{
}

std::unique_ptr<ResonanceFilterKit> ZPResonanceFilterFX::makeKit(float sampleRateHz) const
{
    return std::make_unique<ResonanceFilterKit>(m_response, 2, sampleRateHz);
}

void ZPResonanceFilterFX::setStartingValues(ResonanceFilterKit& kit) const
{
    kit.setParameter(ResonanceFilterKit::kCutoff, m_startingCutoffHz);
    kit.setParameter(ResonanceFilterKit::kResonance, kStartingResonance);
    kit.setParameter(ResonanceFilterKit::kSweepDepth, kStartingSweepDepth);
    kit.setLfoWaveform(kStartingWaveform);
    kit.reset();  // the filter starts at the starting cutoff, without a glide
}
