/*
 * Checks that the tempo limits of both decks follow the tempo range in the user's settings. The
 * controller watches the settings once it has a model and has been woken, so most tests simply
 * write a setting and read the decks' tempo effects. A range r gives limits of 1 - r and 1 + r,
 * and a tempo outside them is pulled to the nearer limit. A second setting mirrors the tempo
 * around 1, but only if the model asks for it.
 */
#include "Classes/decks/DJTempoRangeController.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestModel.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

class DJTempoRangeControllerTest : public ::testing::Test {
protected:
    DJTempoRangeControllerTest()
    {
        // The order matters: the setting and the model must both be in place when the controller
        // wakes and first applies the range. Each test thus begins with limits of 0.9 and 1.1.
        platform::Defaults::standard().setObjectForKey(Value(0.1), "DJTempoSliderRange");
        model = qbtest::DeckTestModel::withTwoDecks();
        controller->setModel(model.get());
        controller->awakeFromNib();
    }
    ~DJTempoRangeControllerTest() override
    {
        // The settings are shared by the whole process, so both keys are removed to keep them from
        // reaching later tests.
        platform::Defaults::standard().removeObjectForKey("DJTempoSliderRange");
        platform::Defaults::standard().removeObjectForKey("DJInvertSpeedSliderScale");
    }
    Effect& tempo(Turntable& deck) { return *deck.effect("tempo"); }
    // Does not call the controller; the change of the setting is what has to reach it.
    void setRange(const Value& range) { platform::Defaults::standard().setObjectForKey(range, "DJTempoSliderRange"); }

    platform::Ref<qbtest::DeckTestModel> model;
    platform::Ref<DJTempoRangeController> controller = platform::make<DJTempoRangeController>();
};

struct RangeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    double range;
    float tempoBefore;
    float minValue;
    float maxValue;
    float tempoAfter;
};

class DJTempoRangeControllerRangeTest : public DJTempoRangeControllerTest,
                                        public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DJTempoRangeControllerRangeTest, AppliesTheRangeToEveryDeck)
{
    const RangeCase& c = GetParam();
    for (Turntable* deck : {model->deck1.get(), model->deck2.get()}) {
        // The limits are widened first so that a start tempo such as 1.3 or 0.7 lies inside them
        // when it is set. They also differ from each expected result, so limits left untouched
        // would be noticed.
        tempo(*deck).setMinValue(0.1f);
        tempo(*deck).setMaxValue(1.9f);
        tempo(*deck).setCurrentValue(c.tempoBefore);
    }
    setRange(Value(c.range));
    for (Turntable* deck : {model->deck1.get(), model->deck2.get()}) {
        EXPECT_FLOAT_EQ(tempo(*deck).minValue(), c.minValue);
        EXPECT_FLOAT_EQ(tempo(*deck).maxValue(), c.maxValue);
        EXPECT_FLOAT_EQ(tempo(*deck).currentValue(), c.tempoAfter);
    }
}

// With a range of 0.1, a tempo of 1.3 ends at 1.1 and one of 0.7 at 0.9. A range of 1.5 is cut to
// 0.99, which keeps the lower limit at 0.01, above zero.
INSTANTIATE_TEST_SUITE_P(Table, DJTempoRangeControllerRangeTest,
                         ::testing::Values(RangeCase{"widen", 0.5, 1.05f, 0.5f, 1.5f, 1.05f},
                                           RangeCase{"narrowLimitsTheTempo", 0.1, 1.3f, 0.9f, 1.1f, 1.1f},
                                           RangeCase{"narrowLimitsFromBelow", 0.1, 0.7f, 0.9f, 1.1f, 0.9f},
                                           RangeCase{"cappedAt099", 1.5, 1.0f, 0.01f, 1.99f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DJTempoRangeControllerTest, ARangeWithoutValueFallsBackTo075)
{
    tempo(*model->deck1).setCurrentValue(1.05f);   // off its default, so the deck keeps the range given
    controller->applyTempoRange(Value());
    EXPECT_FLOAT_EQ(tempo(*model->deck1).minValue(), 0.25f);
    EXPECT_FLOAT_EQ(tempo(*model->deck1).maxValue(), 1.75f);
}

struct InversionCase {
    bool flag;
    float expected;
};

class DJTempoRangeControllerInversionTest : public DJTempoRangeControllerTest,
                                            public ::testing::WithParamInterface<InversionCase> {};

TEST_P(DJTempoRangeControllerInversionTest, MirrorsTheTempoOnlyWhenTheModelAsks)
{
    // Set before the setting changes, because the model is asked at that moment.
    model->flags["DJInvertSpeedSliderWhenInvertingScale"] = GetParam().flag;
    tempo(*model->deck1).setCurrentValue(1.05f);
    tempo(*model->deck2).setCurrentValue(1.05f);
    int notices = 0;
    // Begins after the tempo has been set, so that write is not counted.
    const platform::Observation observation = model->deck2->observe(
        "effects.tempo.currentValue", platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    platform::Defaults::standard().setBoolForKey(true, "DJInvertSpeedSliderScale");
    // Mirroring around 1 turns 1.05 into 2 - 1.05 = 0.95.
    EXPECT_FLOAT_EQ(tempo(*model->deck1).currentValue(), GetParam().expected);
    EXPECT_FLOAT_EQ(tempo(*model->deck2).currentValue(), GetParam().expected);
    // Without mirroring the value stays at 1.05, yet observers still hear of it once, so a slider
    // can redraw on its new scale.
    EXPECT_EQ(notices, 1);   // told in every case
}

INSTANTIATE_TEST_SUITE_P(Table, DJTempoRangeControllerInversionTest,
                         ::testing::Values(InversionCase{true, 0.95f}, InversionCase{false, 1.05f}));

TEST_F(DJTempoRangeControllerTest, StopsFollowingTheSettingsWhenGone)
{
    // Drops the fixture's reference, after which the limit must stay at 1.1 from the starting
    // range of 0.1 instead of moving to 1.5.
    controller = nullptr;
    setRange(Value(0.5));
    EXPECT_FLOAT_EQ(tempo(*model->deck1).maxValue(), 1.1f);
}

}  // namespace
