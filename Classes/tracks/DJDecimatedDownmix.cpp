/*
 * Each pushed hop is widened to double, run through the decimator, whose filter carries over from
 * hop to hop, narrowed back and appended, until reset starts a new stream.
 */
#include "Classes/tracks/DJDecimatedDownmix.h"

#include <qm-dsp/dsp/rateconversion/Decimator.h>

DJDecimatedDownmix::DJDecimatedDownmix(std::uint32_t hopFrames, std::uint32_t factor)
    : _decimator(std::make_unique<Decimator>(hopFrames, factor)), _hop(hopFrames), _decimated(hopFrames / factor)
{
}

DJDecimatedDownmix::~DJDecimatedDownmix() = default;

void DJDecimatedDownmix::push(const float* hop)
{
    for (std::size_t i = 0; i < _hop.size(); ++i)
        _hop[i] = static_cast<double>(hop[i]);
    _decimator->process(_hop.data(), _decimated.data());
    for (double sample : _decimated)
        _samples.push_back(static_cast<float>(sample));
}

void DJDecimatedDownmix::reset()
{
    // Cleared with the samples, or the old stream would ring into the next.
    _decimator->resetFilter();
    _samples.clear();
}
