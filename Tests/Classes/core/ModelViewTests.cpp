/*
 * Checks that a model's view keeps a separate state for modes 1 and 2, and that paths through the
 * current state follow the mode. The fixture builds an initialised model, from which the tests
 * take the view and its states. Other tests cover the zoom limits of each mode and the sampler
 * that is hidden when its mode is left.
 */
#include "Classes/core/ModelView.h"

#include "Classes/core/DJModel.h"
#include "Classes/core/DJModelViewStateController.h"
#include "Classes/core/TurntableView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ModelViewTest : ::testing::Test {
    // Members are initialised before the constructor body runs, so the model already exists here,
    // though it is declared below.
    ModelViewTest() { model->init(); }
    platform::Ref<DJModel> model = platform::make<DJModel>();
};

TEST_F(ModelViewTest, OnlyModesOneAndTwoHaveAState)
{
    auto view = model->view();
    EXPECT_EQ(view->mode(), 1u);
    EXPECT_EQ(view->stateForMode(0), nullptr);
    EXPECT_EQ(view->stateForMode(3), nullptr);
    // Asking twice gives the same object, so settings made on a state last.
    EXPECT_EQ(view->stateForMode(1), view->stateForMode(1));
    EXPECT_EQ(view->visibleTurntableCount(), 2);
    auto deckView = platform::make<TurntableView>(view.get());
    EXPECT_EQ(deckView->stateForMode(0), nullptr);
    EXPECT_EQ(deckView->stateForMode(3), nullptr);
}

TEST_F(ModelViewTest, SwitchingTheModeChangesWhatStatePathsReadAndTellsTheirObservers)
{
    auto view = model->view();
    // Different values per mode make it visible which state a path reads.
    view->stateForMode(1)->setWaveformZoomFactor(1);
    view->stateForMode(2)->setWaveformZoomFactor(-3);
    auto deckView = platform::make<TurntableView>(view.get());
    deckView->stateForMode(2)->setSelectedTool(3);
    std::vector<int> zooms;
    auto token = model->observe("view.state.waveformZoomFactor", platform::Observe::newValue,
                                [&](const platform::Change& c) { zooms.push_back(c.newValue.toInt()); });
    // No zoom is written here; the mode switch alone must tell observers of the longer path, once,
    // with mode 2's value of -3. The turntable view's own state path switches along.
    view->setMode(2);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms[0], -3);
    EXPECT_EQ(model->valueForKeyPath("view.state.waveformZoomFactor").toInt(), -3);
    EXPECT_EQ(deckView->valueForKeyPath("state.selectedTool").toInt(), 3);
}

struct ZoomCase {
    std::uint64_t mode;
    std::int32_t zoom;
    bool canIncrease, canDecrease, canReset;
};
// The fixture already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class ModelViewStateZoomTest : public ModelViewTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ModelViewStateZoomTest, LimitsFollowTheMode)
{
    auto state = model->view()->stateForMode(GetParam().mode);
    state->setWaveformZoomFactor(GetParam().zoom);
    EXPECT_EQ(state->canIncreaseWaveformZoomFactor(), GetParam().canIncrease);
    EXPECT_EQ(state->canDecreaseWaveformZoomFactor(), GetParam().canDecrease);
    EXPECT_EQ(state->canResetWaveformZoomFactor(), GetParam().canReset);
}

// Mode 1 can go up from 0 but not down, and the reverse at 1; mode 2 can move both ways at 0 and
// stops at -3 and 3. Reset is offered for any nonzero zoom in the table. Zoom 5 in mode 1 still
// allows no increase.
INSTANTIATE_TEST_SUITE_P(Table, ModelViewStateZoomTest,
                         ::testing::Values(ZoomCase{1, 0, true, false, false}, ZoomCase{1, 1, false, true, true},
                                           ZoomCase{2, -3, true, false, true}, ZoomCase{2, 3, false, true, true},
                                           ZoomCase{2, 0, true, true, false}, ZoomCase{1, 5, false, true, true}));

TEST_F(ModelViewTest, ZoomLimitsAreAnnouncedWithTheZoom)
{
    auto state = model->view()->stateForMode(1);
    int notices = 0;
    auto token = state->observe("canIncreaseWaveformZoomFactor", platform::Observe::newValue,
                                [&](const platform::Change&) { ++notices; });
    // The limit is derived from the zoom, so moving from 0 to 1 must announce it as well.
    state->setWaveformZoomFactor(1);
    EXPECT_EQ(notices, 1);
}

TEST_F(ModelViewTest, LeavingAModeHidesItsSampler)
{
    // Not called again, but it has to be alive while the modes change.
    const auto controller = platform::make<DJModelViewStateController>(*model);
    auto view = model->view();
    view->stateForMode(1)->setShowSampler(true);
    view->stateForMode(2)->setShowSampler(true);
    view->setMode(2);
    EXPECT_FALSE(view->stateForMode(1)->showSampler());
    // The sampler of the mode being entered stays visible; only the one left behind is hidden.
    EXPECT_TRUE(view->stateForMode(2)->showSampler());
    view->setMode(1);
    EXPECT_FALSE(view->stateForMode(2)->showSampler());
}

}  // namespace
