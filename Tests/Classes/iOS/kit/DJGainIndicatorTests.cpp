/*
 * Checks two small controls by reading the frames of their layers. The gain indicator is loaded
 * with awakeFromNib and given a value, then its track and thumb are compared with a table of
 * worked positions. The progress line sits in a window, so that a change of progress can be judged
 * by whether the window asks for another frame.
 */
#include "Classes/iOS/kit/DJGainIndicator.h"
#include "Classes/iOS/kit/DJTProgressLineView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Rect;

// Expected layout for one value: the thumb's centre lies at (1 - value) * 96 and the track spans
// from there to the middle at 48. For 0.3 the centre is 67.2, held as 67, which leaves a track 19
// high starting at 48.
struct GainCase {
    float value;
    double trackY, trackHeight, thumbCentreY;
};

class DJGainIndicatorTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(DJGainIndicatorTest, TheTrackRunsFromTheMiddleToTheThumb)
{
    const auto indicator = make<DJGainIndicator>(Rect{0, 0, 10, 100});
    indicator->awakeFromNib();
    ASSERT_NE(indicator->trackLayer(), nullptr);
    // The thumb is 12 wide on a control 10 wide, so it overhangs by one point on each side and its
    // centre stays at x 5.
    EXPECT_EQ(indicator->thumbLayer()->frame(), (Rect{-1, 0, 12, 12}));
    EXPECT_FALSE(indicator->thumbLayer()->isActionEnabled(platform::Layer::kPosition));

    indicator->setValue(GetParam().value);
    EXPECT_EQ(indicator->trackLayer()->frame(), (Rect{0, GetParam().trackY, 10, GetParam().trackHeight}));
    EXPECT_DOUBLE_EQ(indicator->thumbLayer()->position().y, GetParam().thumbCentreY);
    EXPECT_DOUBLE_EQ(indicator->thumbLayer()->position().x, 5.0);
}

// 100 points high: 96 points of travel.
INSTANTIATE_TEST_SUITE_P(Values, DJGainIndicatorTest,
                         ::testing::Values(GainCase{0.5f, 48, 0, 48}, GainCase{1.0f, 0, 48, 0}, GainCase{0.0f, 48, 48, 96},
                                           GainCase{0.75f, 24, 24, 24}, GainCase{0.3f, 48, 19, 67}));

TEST(DJGainIndicatorTest, BeforeLoadingItOnlyKeepsTheValue)
{
    const auto indicator = make<DJGainIndicator>(Rect{0, 0, 10, 100});
    indicator->setValue(0.8f);
    EXPECT_FLOAT_EQ(indicator->value(), 0.8f);
    EXPECT_EQ(indicator->trackLayer(), nullptr);
}

TEST(DJTProgressLineViewTest, TheLineGrowsInWholePointsAndMovesOnlyWhenItChanges)
{
    const auto window = make<platform::Window>(Rect{0, 0, 200, 4});
    const auto line = make<DJTProgressLineView>(Rect{0, 0, 200, 4});
    window->addSubview(line);
    line->awakeFromNib();
    EXPECT_FALSE(line->isUserInteractionEnabled());
    EXPECT_EQ(line->progressLayer()->frame(), (Rect{0, 0, 0, 4}));

    line->setProgress(0.333f);
    EXPECT_EQ(line->progressLayer()->frame(), (Rect{0, 0, 66, 4}));
    // Drawing clears the pending frame, so needsFrame below answers for the next setProgress
    // alone: 0.334 * 200 is 66.8, still 66 whole points.
    window->drawFrame();
    line->setProgress(0.334f);   // still 66 points: nothing to draw
    EXPECT_FALSE(window->needsFrame());
    line->setProgress(1.0f);
    EXPECT_EQ(line->progressLayer()->frame().width, 200.0);
    EXPECT_TRUE(window->needsFrame());

    line->setProgressColor(platform::Color::rgb(1, 0, 0));
    EXPECT_EQ(line->progressLayer()->backgroundColor(), line->progressColor());
}

}  // namespace
