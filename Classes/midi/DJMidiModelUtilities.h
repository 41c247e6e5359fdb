#pragma once
#include "Platform/Foundation/Ref.h"

#include <cstdint>

class DJModel;
class Effect;

/// Turns a control value from 0 to 127, as the control model's nodes receive it, into the value
/// of a model control: a fraction, a bipolar value with a dead zone around the centre, an
/// effect's range, an equaliser setting, a pan position, a gain or pitch offset and tempo
/// factors. Stateless; main thread (it reads the model and the settings).
class DJMidiModelUtilities {
public:
    DJMidiModelUtilities() = delete;

    /// v / 127, from 0 to 1.
    static float valueToStandardInterval(float value);
    /// From -1 to 1, linear on each half, exactly 0 for every value from 62.5 to 64.5.
    static float valueToCenterInterval(float value);
    /// The effect's minimum plus its span times v / 127.
    static float valueToIntervalForEffect(float value, const Effect& effect);
    /// An equaliser setting in dB, from the range of deck 1's low band of `model`: the slider's
    /// middle is the default, and values within 0.5 dB of the default snap to it.
    static float valueToEQInterval(float value, const DJModel& model);
    /// From -1 (left) to 1 (right), no dead zone.
    static float valueToPanInterval(float value);
    /// From -12 to 12 dB.
    static float valueToGainInterval(float value);
    /// From -12 to 12 semitones.
    static float valueToPitchInterval(float value);
    /// A tempo factor for deck `turntableNumber` of `model`: its fastest tempo at 0, its slowest
    /// at 127 (the other way round when the setting "DJInvertSpeedSliderScale" is on), 1 in the
    /// dead zone.
    static float valueToSpeedSliderInterval(float value, const DJModel& model, std::int32_t turntableNumber);
    /// A relative tempo step from -0.04 to 0.04, its sign following "DJInvertSpeedSliderScale".
    static float valueToRelativeSpeedSliderInterval(float value);
};
