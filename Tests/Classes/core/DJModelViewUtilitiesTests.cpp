/*
 * Checks two jobs of DJModelViewUtilities: turning a model value into the position a control
 * shows, and taking the deck identifier out of a key path and putting it back. Positions are
 * scaled from the parameters' range to 0 to 1, then clipped and given a centre detent where the
 * parameters ask for it. The last test joins both jobs, as paths of two decks find the same
 * bundled parameters.
 */
#include "Classes/core/DJModelViewUtilities.h"

#include "Classes/core/DJModelParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ViewValueCase {
    const char* name;
    platform::ValueDictionary parameters;
    float modelValue;
    float expected;
};
class DJModelViewUtilitiesViewValueTest : public ::testing::TestWithParam<ViewValueCase> {};

TEST_P(DJModelViewUtilitiesViewValueTest, ScalesClipsAndCutsTheDetent)
{
    const DJModelParameters parameters(GetParam().parameters);
    EXPECT_FLOAT_EQ(DJModelViewUtilities::viewValueForModelValue(GetParam().modelValue, "mixer.x", parameters),
                    GetParam().expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// With the detent, positions on either side are squeezed into 125/127 of the travel, which leaves
// a gap of 2/127 around the centre. So 0.25 becomes about 0.246, 0.75 becomes 95.75 / 127, about
// 0.754, and 0.495 snaps to 0.5. An empty range such as 3 to 3 gives 0 even without clipping,
// where scaling would otherwise divide by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, DJModelViewUtilitiesViewValueTest,
    ::testing::Values(
        ViewValueCase{"RangeZeroToTwo", {{"maxValue", 2.0}}, 1.0f, 0.5f},
        ViewValueCase{"DefaultRange", {}, 0.25f, 0.25f},
        ViewValueCase{"ClippedAbove", {}, 1.5f, 1.0f},
        ViewValueCase{"ClippedBelow", {{"minValue", -1.0}}, -3.0f, 0.0f},
        ViewValueCase{"NotClipped", {{"clipValue", false}}, 1.5f, 1.5f},
        ViewValueCase{"NotANumberClipsToZero", {}, kNaN, 0.0f},
        ViewValueCase{"ZeroRangeGivesZero", {{"minValue", 3.0}, {"maxValue", 3.0}}, 3.0f, 0.0f},
        ViewValueCase{"ZeroRangeUnclippedGivesZero", {{"minValue", 3.0}, {"maxValue", 3.0}, {"clipValue", false}}, 7.0f, 0.0f},
        ViewValueCase{"DetentCentre", {{"centerReset", true}}, 0.495f, 0.5f},
        ViewValueCase{"DetentBelow", {{"centerReset", true}}, 0.25f, 0.25f * 125.0f / 127.0f},
        ViewValueCase{"DetentAbove", {{"centerReset", true}}, 0.75f, (0.75f * 125.0f + 2.0f) / 127.0f},
        ViewValueCase{"DetentEnds", {{"centerReset", true}}, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnonymousCase {
    const char* path;
    const char* anonymous;
    const char* identifier;  // empty: none passed out
};
class DJModelViewUtilitiesAnonymousTest : public ::testing::TestWithParam<AnonymousCase> {};

TEST_P(DJModelViewUtilitiesAnonymousTest, TakesTheDeckOutAndPutsItBack)
{
    // Stays empty when the path names no deck, which is how the test knows that there is nothing
    // to put back.
    std::string identifier;
    EXPECT_EQ(DJModelViewUtilities::anonymousKeyPathForKeyPath(GetParam().path, &identifier), GetParam().anonymous);
    EXPECT_EQ(identifier, GetParam().identifier);
    if (!identifier.empty()) {
        EXPECT_EQ(DJModelViewUtilities::keyPathFromAnonymousKeyPath(GetParam().anonymous, identifier), GetParam().path);
    }
}

// The deck name is recognised only as a whole component of the path, at its start, middle or end.
// "turntable12", "turntable1Active" and "myturntable1" therefore come back unchanged and pass out
// no identifier.
INSTANTIATE_TEST_SUITE_P(Table, DJModelViewUtilitiesAnonymousTest,
                         ::testing::Values(AnonymousCase{"turntable2.effects.gain.currentValue",
                                                         "turntable.effects.gain.currentValue", "2"},
                                           AnonymousCase{"turntableSelected.playPause", "turntable.playPause", "Selected"},
                                           AnonymousCase{"view.turntable1.x", "view.turntable.x", "1"},
                                           AnonymousCase{"turntable1", "turntable", "1"},
                                           AnonymousCase{"mixer.crossfader", "mixer.crossfader", ""},
                                           AnonymousCase{"turntable12.x", "turntable12.x", ""},
                                           AnonymousCase{"mixer.turntable1Active", "mixer.turntable1Active", ""},
                                           AnonymousCase{"myturntable1.x", "myturntable1.x", ""}));

TEST(DJModelViewUtilitiesTest, KeyPathWithoutIdentifierIsUnchanged)
{
    EXPECT_EQ(DJModelViewUtilities::keyPathFromAnonymousKeyPath("turntable.x", std::nullopt), "turntable.x");
    EXPECT_EQ(DJModelViewUtilities::keyPathFromAnonymousKeyPath("mixer.turntable.x", std::string("2")), "mixer.turntable2.x");
    // Without a dot before it, "turntable" is just the tail of another name, so the identifier is
    // not inserted.
    EXPECT_EQ(DJModelViewUtilities::keyPathFromAnonymousKeyPath("mixerturntable.x", std::string("2")), "mixerturntable.x");
}

TEST(DJModelViewUtilitiesTest, UsesTheBundledParametersOfTheAnonymousPath)
{
    // The tempo fader shows 0.5..1.5 with a centre detent.
    EXPECT_FLOAT_EQ(DJModelViewUtilities::viewValueForModelValue(1.0f, "turntable2.effects.tempo.currentValue"), 0.5f);
    // The detent leaves the end of the range exact: 1.5 scales to 1, and (1 * 125 + 2) / 127 is 1
    // again.
    EXPECT_FLOAT_EQ(DJModelViewUtilities::viewValueForModelValue(1.5f, "turntable1.effects.tempo.currentValue"), 1.0f);
}

}  // namespace
