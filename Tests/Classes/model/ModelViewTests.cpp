/*
 * Checks how the model's view picks its state by mode: modes 1 and 2 each keep their own, and the
 * path "view.state" reads whichever belongs to the current mode.
 */
#include "Classes/model/ModelView.h"

#include "Classes/decks/TurntableView.h"
#include "Classes/model/DJModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ModelViewTest : ::testing::Test {
    ModelViewTest() { model->init(); }
    platform::Ref<DJModel> model = platform::make<DJModel>();
};

TEST_F(ModelViewTest, OnlyModesOneAndTwoHaveAState)
{
    auto view = model->view();
    EXPECT_EQ(view->mode(), 1u);
    EXPECT_EQ(view->stateForMode(0), nullptr);
    EXPECT_EQ(view->stateForMode(3), nullptr);
    // Asking twice gives the same object, so what was set on a state is still there when its mode
    // comes back.
    EXPECT_EQ(view->stateForMode(1), view->stateForMode(1));
    EXPECT_EQ(view->visibleTurntableCount(), 2);
    auto deckView = platform::make<TurntableView>(*model->turntable1());
    EXPECT_EQ(deckView->stateForMode(0), nullptr);
    EXPECT_EQ(deckView->stateForMode(3), nullptr);
}

TEST_F(ModelViewTest, SwitchingTheModeChangesWhatStatePathsReadAndTellsTheirObservers)
{
    auto view = model->view();
    view->stateForMode(1)->setWaveformZoomFactor(1);
    view->stateForMode(2)->setWaveformZoomFactor(-3);
    auto deckView = platform::make<TurntableView>(*model->turntable1());
    deckView->stateForMode(2)->setSelectedTool(3);
    std::vector<int> zooms;
    auto token = model->observe("view.state.waveformZoomFactor", platform::Observe::newValue,
                                [&](const platform::Change& c) { zooms.push_back(c.newValue.toInt()); });
    // No zoom is set here, yet the path now reads the state of mode 2, so its observers get one
    // notice carrying -3 in place of 1.
    view->setMode(2);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms[0], -3);
    EXPECT_EQ(model->valueForKeyPath("view.state.waveformZoomFactor").toInt(), -3);
    // This deck view was never told of the switch directly; its state follows the model's mode.
    EXPECT_EQ(deckView->valueForKeyPath("state.selectedTool").toInt(), 3);
}

}  // namespace
