/*
 * Maps raw control values to model values with plain arithmetic. The gain, pitch and speed
 * conversions all build on `valueToCenterInterval`, so they share its dead zone, while the
 * equaliser bends a linear mapping so that its midpoint meets the default. Where a deck or effect
 * is missing, a neutral value is returned instead.
 */
#include "Classes/midi/DJMidiModelUtilities.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"

#include <cmath>

namespace {

bool speedSliderInverted()
{
    return platform::Defaults::standard().boolForKey("DJInvertSpeedSliderScale");
}

}  // namespace

float DJMidiModelUtilities::valueToStandardInterval(float value)
{
    return value / 127.0f;
}

float DJMidiModelUtilities::valueToCenterInterval(float value)
{
    float x = 0.5f;
    // Taking 2 off the upper half closes the gap left by the dead zone, so both halves span 62.5
    // steps: 62 gives -0.008, 65 gives 0.008 and 127 gives 1.
    if (value < 62.5f) x = value / 125.0f;
    else if (value > 64.5f) x = (value - 2.0f) / 125.0f;
    return 2.0f * x - 1.0f;
}

float DJMidiModelUtilities::valueToIntervalForEffect(float value, const Effect& effect)
{
    return effect.minValue() + std::fabs(effect.maxValue() - effect.minValue()) * value / 127.0f;
}

float DJMidiModelUtilities::valueToEQInterval(float value, const DJModel& model)
{
    const platform::Ref<Turntable> deck = model.turntable1();
    const platform::Ref<Effect> band = deck ? deck->effect("lowEQ") : nullptr;
    if (!band) return 0.0f;
    const float low = band->minValue();
    const float high = band->maxValue();
    const float standard = band->defaultValue();
    const float position = valueToIntervalForEffect(value, *band);
    float middle = low + std::fabs(high - low) / 2.0f;
    // With the default at one end there is no second half to bend, so the mapping stays linear
    // over the whole range, and the checks below avoid dividing by zero.
    if (standard == low || standard == high) middle = standard;
    float result = position;
    if (position < middle) {
        // Stretches low..middle onto low..default. For a range of -24 to 12 with default 0, the
        // middle is -6, and a position of -15 becomes -24 + 24 * 9 / 18 = -12.
        if (middle != low) result = low + std::fabs(standard - low) * std::fabs(position - low) / std::fabs(middle - low);
    } else if (high != middle) {
        result = standard + std::fabs(high - standard) * std::fabs(position - middle) / std::fabs(high - middle);
    }
    // Near the middle the slider shows the default exactly: 0.5 dB either side of it.
    if (std::fabs(result) <= std::fabs(standard) + 0.5f) return standard;
    return result;
}

float DJMidiModelUtilities::valueToPanInterval(float value)
{
    return (value / 127.0f - 0.5f) * 2.0f;
}

float DJMidiModelUtilities::valueToGainInterval(float value)
{
    return 12.0f * valueToCenterInterval(value);
}

float DJMidiModelUtilities::valueToPitchInterval(float value)
{
    return 12.0f * valueToCenterInterval(value);
}

float DJMidiModelUtilities::valueToSpeedSliderInterval(float value, const DJModel& model, std::int32_t turntableNumber)
{
    const platform::Ref<Turntable> deck = model.turntableNumber(turntableNumber);
    const platform::Ref<Effect> tempo = deck ? deck->effect("tempo") : nullptr;
    const float range = tempo ? tempo->maxValue() : 1.0f;
    const float centre = valueToCenterInterval(value);
    // With a maximum tempo of 1.08, value 0 gives 1.08 and 127 gives 0.92, or the reverse when
    // inverted. Without a tempo effect the range is 1 and the result stays 1.
    return 1.0f + (range - 1.0f) * (speedSliderInverted() ? centre : -centre);
}

float DJMidiModelUtilities::valueToRelativeSpeedSliderInterval(float value)
{
    const float centre = valueToCenterInterval(value);
    return 0.04f * (speedSliderInverted() ? centre : -centre);
}
