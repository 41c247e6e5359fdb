/*
 * Checks the view state the model keeps for each mode: the zoom limits worked out from its zoom
 * factor, and a tools flag that stands for all decks together. Writing the flag goes down to the
 * decks' own states, and a change in one deck comes back up to observers of the model.
 */
#include "Classes/model/ModelViewState.h"

#include "Classes/decks/TurntableView.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

struct ModelViewStateTest : ::testing::Test {
    ModelViewStateTest() { model->init(); }
    platform::Ref<DJModel> model = platform::make<DJModel>();
};

struct ZoomCase {
    std::uint64_t mode;
    std::int32_t zoom;
    bool canIncrease, canDecrease, canReset;
};
class ModelViewStateZoomTest : public ModelViewStateTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ModelViewStateZoomTest, LimitsFollowTheMode)
{
    auto state = model->view()->stateForMode(GetParam().mode);
    state->setWaveformZoomFactor(GetParam().zoom);
    EXPECT_EQ(state->canIncreaseWaveformZoomFactor(), GetParam().canIncrease);
    EXPECT_EQ(state->canDecreaseWaveformZoomFactor(), GetParam().canDecrease);
    EXPECT_EQ(state->canResetWaveformZoomFactor(), GetParam().canReset);
}

// Mode 1 runs from 0 to 1 and mode 2 from -3 to 3, and reset is possible at any zoom but 0. The
// last row goes past the end: 5 in mode 1 counts as being at the top, so it can be decreased but
// not increased.
INSTANTIATE_TEST_SUITE_P(Table, ModelViewStateZoomTest,
                         ::testing::Values(ZoomCase{1, 0, true, false, false}, ZoomCase{1, 1, false, true, true},
                                           ZoomCase{2, -3, true, false, true}, ZoomCase{2, 3, false, true, true},
                                           ZoomCase{2, 0, true, true, false}, ZoomCase{1, 5, false, true, true}));

TEST_F(ModelViewStateTest, ZoomLimitsAreAnnouncedWithTheZoom)
{
    auto state = model->view()->stateForMode(1);
    int notices = 0;
    auto token = state->observe("canIncreaseWaveformZoomFactor", platform::Observe::newValue,
                                [&](const platform::Change&) { ++notices; });
    // Going from 0 to 1 reaches the top of mode 1, so the derived limit turns false and its
    // observers hear of it once, though only the zoom was set.
    state->setWaveformZoomFactor(1);
    EXPECT_EQ(notices, 1);
}

TEST_F(ModelViewStateTest, ShowToolsHoldsOnlyWhenEveryDeckShowsThem)
{
    auto state = model->view()->stateForMode(1);
    // With deck 1 on and deck 2 still off, the combined flag stays false.
    model->turntable1()->view()->stateForMode(1)->setShowTools(true);
    EXPECT_FALSE(state->showTools());
    int notices = 0;
    auto token = model->observe("view.state.showTools", platform::Observe::newValue,
                                [&](const platform::Change&) { ++notices; });
    state->setShowTools(true);
    EXPECT_EQ(notices, 1);  // the decks' own notices are not forwarded while it writes
    EXPECT_TRUE(model->turntable2()->view()->stateForMode(1)->showTools());
    EXPECT_TRUE(state->showTools());
    model->turntable2()->view()->stateForMode(1)->setShowTools(false);  // a deck alone changes
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(state->showTools());
}

}  // namespace
