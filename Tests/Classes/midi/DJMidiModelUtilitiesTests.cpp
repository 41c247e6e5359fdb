/*
 * Checks the functions that turn a MIDI control value from 0 to 127 into the range a model setting
 * uses. Conversions that take one number share a table of inputs and expected results. The speed
 * slider and effect conversions have tests of their own, because their results also depend on a
 * deck's tempo limits, a user setting or the effect passed in.
 */
#include "Classes/midi/DJMidiModelUtilities.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/Turntable.h"
#include "Support/ControlModelRig.h"

#include <gtest/gtest.h>

namespace {

// The name serves only the failure message. The plain function pointer limits the table to
// conversions that take a single float.
struct ControlConversionCase {
    const char* name;
    float (*convert)(float);
    float value;
    float expected;
};

// Fits the EQ conversion, which also needs a model, to the one-argument pointer in the table. The
// rig lives for one call, so no row sees a model that another row used.
float eqOfDeckOne(float value)
{
    const qbtest::ControlModelRig rig;
    return DJMidiModelUtilities::valueToEQInterval(value, *rig.model);
}

class ControlConversionTableTest : public ::testing::TestWithParam<ControlConversionCase> {};

TEST_P(ControlConversionTableTest, MapsTheControlValueOntoTheModelRange)
{
    const ControlConversionCase& c = GetParam();
    // The tolerance allows rounded expectations: pan at 64 is 2 * 64 / 127 - 1 = 0.00787, written
    // as 0.0079.
    EXPECT_NEAR(c.convert(c.value), c.expected, 0.005f) << c.name << "(" << c.value << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ControlConversionTableTest,
    ::testing::Values(ControlConversionCase{"standard", DJMidiModelUtilities::valueToStandardInterval, 0.0f, 0.0f},
                      ControlConversionCase{"standard", DJMidiModelUtilities::valueToStandardInterval, 63.5f, 0.5f},
                      ControlConversionCase{"standard", DJMidiModelUtilities::valueToStandardInterval, 127.0f, 1.0f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 0.0f, -1.0f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 62.4f, -0.0016f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 62.5f, 0.0f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 63.5f, 0.0f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 64.5f, 0.0f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 64.6f, 0.0016f},
                      ControlConversionCase{"centre", DJMidiModelUtilities::valueToCenterInterval, 127.0f, 1.0f},
                      ControlConversionCase{"pan", DJMidiModelUtilities::valueToPanInterval, 0.0f, -1.0f},
                      ControlConversionCase{"pan", DJMidiModelUtilities::valueToPanInterval, 63.5f, 0.0f},
                      ControlConversionCase{"pan", DJMidiModelUtilities::valueToPanInterval, 64.0f, 0.0079f},
                      ControlConversionCase{"pan", DJMidiModelUtilities::valueToPanInterval, 127.0f, 1.0f},
                      ControlConversionCase{"gain", DJMidiModelUtilities::valueToGainInterval, 0.0f, -12.0f},
                      ControlConversionCase{"gain", DJMidiModelUtilities::valueToGainInterval, 63.5f, 0.0f},
                      ControlConversionCase{"gain", DJMidiModelUtilities::valueToGainInterval, 127.0f, 12.0f},
                      ControlConversionCase{"pitch", DJMidiModelUtilities::valueToPitchInterval, 0.0f, -12.0f},
                      ControlConversionCase{"pitch", DJMidiModelUtilities::valueToPitchInterval, 127.0f, 12.0f},
                      ControlConversionCase{"eq", eqOfDeckOne, 0.0f, -24.0f},
                      ControlConversionCase{"eq", eqOfDeckOne, 31.75f, -12.0f},
                      ControlConversionCase{"eq", eqOfDeckOne, 62.5f, 0.0f},
                      ControlConversionCase{"eq", eqOfDeckOne, 63.5f, 0.0f},
                      ControlConversionCase{"eq", eqOfDeckOne, 68.5f, 0.0f},
                      ControlConversionCase{"eq", eqOfDeckOne, 70.0f, 0.614f},
                      ControlConversionCase{"eq", eqOfDeckOne, 127.0f, 6.0f}));

TEST(DJMidiModelUtilitiesTest, TheSpeedSliderIsFastAtTheTopUnlessInvertedAndOneInTheDeadZone)
{
    qbtest::ControlModelRig rig;
    // These limits are the ends the absolute slider conversion must reach for deck 1.
    rig.deck(1).effect("tempo")->setMaxValue(1.1f);
    rig.deck(1).effect("tempo")->setMinValue(0.9f);
    const DJModel& model = *rig.model;
    EXPECT_NEAR(DJMidiModelUtilities::valueToSpeedSliderInterval(0.0f, model, 1), 1.1f, 1e-5f);
    EXPECT_NEAR(DJMidiModelUtilities::valueToSpeedSliderInterval(127.0f, model, 1), 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(DJMidiModelUtilities::valueToSpeedSliderInterval(63.5f, model, 1), 1.0f);
    // The relative conversion takes neither model nor deck, so its 0.04 does not depend on the
    // limits set above. It does follow the inversion setting, as the last check shows.
    EXPECT_NEAR(DJMidiModelUtilities::valueToRelativeSpeedSliderInterval(0.0f), 0.04f, 1e-6f);
    // The new setting applies to the next conversion on the same model; nothing has to be rebuilt.
    rig.setting("DJInvertSpeedSliderScale", true);
    EXPECT_NEAR(DJMidiModelUtilities::valueToSpeedSliderInterval(0.0f, model, 1), 0.9f, 1e-5f);
    EXPECT_NEAR(DJMidiModelUtilities::valueToSpeedSliderInterval(127.0f, model, 1), 1.1f, 1e-5f);
    EXPECT_NEAR(DJMidiModelUtilities::valueToRelativeSpeedSliderInterval(0.0f), -0.04f, 1e-6f);
}

TEST(DJMidiModelUtilitiesTest, AnEffectsIntervalSpansItsRange)
{
    const auto effect = Effect::effectWithName("x", {});
    effect->setMinValue(-1.0f);
    effect->setMaxValue(3.0f);
    EXPECT_FLOAT_EQ(DJMidiModelUtilities::valueToIntervalForEffect(0.0f, *effect), -1.0f);
    // The range is not symmetric about zero, so the middle value must give the midpoint, -1 + 0.5
    // * 4 = 1, and not 0.
    EXPECT_FLOAT_EQ(DJMidiModelUtilities::valueToIntervalForEffect(63.5f, *effect), 1.0f);
    EXPECT_FLOAT_EQ(DJMidiModelUtilities::valueToIntervalForEffect(127.0f, *effect), 3.0f);
}

}  // namespace
