/*
 * Answers three gain keys from its own copies and passes each accepted gain on to the equaliser.
 */
#include "Classes/model/QB3BandEQBinding.h"

#include <cmath>

const platform::ClassInfo& QB3BandEQBinding::staticClassInfo()
{
    using T = QB3BandEQBinding;
    static const auto info = platform::ClassInfo::describe<T>("QB3BandEQBinding", platform::Object::staticClassInfo())
                                 .property(kLowGain, &T::lowGain, &T::setLowGain)
                                 .property(kCenterGain, &T::centerGain, &T::setCenterGain)
                                 .property(kHighGain, &T::highGain, &T::setHighGain);
    return info;
}

// The band's value is both index and parameter ID, so low, center and high must be 0, 1 and 2 to
// match the getters. The limits themselves are accepted.
void QB3BandEQBinding::setGain(QB3BandEQ::Band band, float gainDb) noexcept
{
    if (!std::isfinite(gainDb) || gainDb < QB3BandEQ::kMinGainDb || gainDb > QB3BandEQ::kMaxGainDb) return;
    m_gains[static_cast<int>(band)] = gainDb;
    m_eq.setParameterValueForID(gainDb, static_cast<std::int32_t>(band));
}
