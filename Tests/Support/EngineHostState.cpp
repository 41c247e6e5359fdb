/*
 * Copies the values a preset load can change out of an engine host into one plain struct and
 * compares two such copies. A test can take one before and one after a load to see whether
 * anything changed.
 */
#include "Support/EngineHostState.h"

#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "Classes/effects/engine/SBQuibLib.h"

#include <cstring>

namespace qbtest {

EngineHostState EngineHostState::of(const SBQuibLib& host)
{
    const KnobEngine& e = host.engine();
    // The values follow the order of the fields in the struct; the six empty braces zero the
    // arrays filled below. A new field needs its place here and in operator==.
    EngineHostState s{host.settings(), e.mixMode(), e.quantise(), e.effect().getOption(SBMultiModeFilterVurozuz::kModeOption),
                      e.effect().getOption(SBMultiModeFilterVurozuz::kLinkOption), {}, {}, {}, {}, {}, {}};
    for (std::size_t i = 0; i < s.curves.size(); ++i) s.curves[i] = e.parameterCurve(i);
    for (std::size_t j = 0; j < s.modulatorCurves.size(); ++j) s.modulatorCurves[j] = e.modulatorCurve(j);
    const SBLfoVurozuz* lfos[2] = {&e.lfo1(), &e.lfo2()};
    // Each LFO takes four neighbouring places: lfo1 has 0 to 3 and lfo2 has 4 to 7, so lfo2's
    // shape is at 7.
    for (std::size_t k = 0; k < 2; ++k) {
        s.lfoModes[4 * k] = lfos[k]->rateMode();
        s.lfoModes[4 * k + 1] = lfos[k]->runMode();
        s.lfoModes[4 * k + 2] = lfos[k]->quantiseSteps();
        s.lfoModes[4 * k + 3] = lfos[k]->shape();
        s.dividers[k] = lfos[k]->rateDivider();
        s.steps[k] = lfos[k]->steps();
        s.glideTables[k] = lfos[k]->glideTable().rows();
    }
    return s;
}

bool EngineHostState::operator==(const EngineHostState& o) const noexcept
{
    // memcmp looks at the bits of the settings, dividers and steps, so 0 and -0 count as different
    // there although == would call them equal.
    return std::memcmp(&settings, &o.settings, sizeof settings) == 0 && mixMode == o.mixMode && quantise == o.quantise &&
           mode == o.mode && link == o.link && curves == o.curves && modulatorCurves == o.modulatorCurves &&
           lfoModes == o.lfoModes && std::memcmp(&dividers, &o.dividers, sizeof dividers) == 0 &&
           std::memcmp(&steps, &o.steps, sizeof steps) == 0 && glideTables == o.glideTables;
}

}  // namespace qbtest
