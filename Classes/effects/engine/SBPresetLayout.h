#pragma once
#include "Classes/effects/engine/SBPreset.h"

// The word layout of an effect preset file, walked once by the reader and once by the writer so
// the two cannot disagree. A walker has integer(int32&), real(float&), text(string&),
// glideTable(Rows&), options(vector<Option>&) and accepts(typeId) (the reader stops on another
// effect type); walking stops as soon as the walker has failed().

namespace sbpresetlayout {

template <class Walker, class Values>
void reals(Walker& w, Values& values)
{
    for (float& v : values) w.real(v);
}

template <class Walker, class Values>
void integers(Walker& w, Values& values)
{
    for (std::int32_t& v : values) w.integer(v);
}

template <class Walker>
void header(Walker& w, SBPreset& p)
{
    w.integer(p.headerVersion);
    w.integer(p.headerWord1);
    w.real(p.tempo);
    w.real(p.sampleRate);
    w.integer(p.formatId);
}

template <class Walker>
void headerChecks(Walker& w, SBPreset& p, std::int32_t& mark)
{
    w.integer(p.headerWord5);
    w.integer(p.headerWord6);
    w.integer(p.headerWord7);
    w.integer(mark);
}

template <class Walker>
void modulatorSettings(Walker& w, float& a, float& b, float& c, std::array<float, 3>& curveAmounts,
                       std::array<std::int32_t, 3>& curves)
{
    w.real(a);
    w.real(b);
    w.real(c);
    reals(w, curveAmounts);
    integers(w, curves);
}

template <class Walker>
void lfo(Walker& w, SBPreset::Lfo& l, const SBPreset& p)
{
    modulatorSettings(w, l.rate, l.phase, l.amount, l.curveAmounts, l.curves);
    w.integer(l.rateMode);
    w.integer(l.runMode);
    w.integer(l.quantiseSteps);
    w.integer(l.shape);
    if (p.hasRateDivider()) w.real(l.rateDivider);
    if (p.hasGlideTables()) w.glideTable(l.glideTable);
    if (p.hasSteps()) reals(w, l.steps);
}

// The body up to the effect type; then whether to go on.
template <class Walker>
bool bodyStart(Walker& w, SBPreset& p)
{
    w.integer(p.bodyVersion);
    w.integer(p.typeId);
    return !w.failed() && w.accepts(p.typeId);
}

template <class Walker>
void bodyRest(Walker& w, SBPreset& p)
{
    reals(w, p.base);
    if (p.hasBypass()) w.real(p.bypass);
    reals(w, p.curveAmounts);
    integers(w, p.curves);
    for (std::size_t i = 0; i < 5; ++i) {  // per parameter: LFO1, envelope, LFO2
        w.real(p.depths[i]);
        w.real(p.depths[5 + i]);
        w.real(p.depths[10 + i]);
    }
    w.integer(p.mixMode);
    w.options(p.options);
    w.integer(p.blockMarks[0]);
    lfo(w, p.lfo1, p);
    w.integer(p.blockMarks[1]);
    modulatorSettings(w, p.envelope.attack, p.envelope.release, p.envelope.amount, p.envelope.curveAmounts,
                      p.envelope.curves);
    w.integer(p.blockMarks[2]);
    lfo(w, p.lfo2, p);
    w.integer(p.blockMarks[3]);
    if (p.hasQuantise()) w.integer(p.quantise);
    if (p.hasName()) w.text(p.name);
}

}  // namespace sbpresetlayout
