/*
 * Checks that a deck's view keeps separate states for modes 1 and 2, follows the mode of the model
 * the deck belongs to, and is in mode 1 when the deck has no model.
 */
#include "Classes/decks/TurntableView.h"

#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"

#include <gtest/gtest.h>

namespace {

TEST(TurntableViewTest, FollowsTheModeOfTheDecksModel)
{
    auto model = platform::make<DJModel>();
    model->init();
    auto view = platform::make<TurntableView>(*model->turntable2());
    EXPECT_EQ(view->mode(), 1u);
    // Set in mode 1 before the switch, so the later read shows that the switch kept it.
    view->stateForMode(1)->setSelectedLoopingTool(2);
    model->view()->setMode(2);
    EXPECT_EQ(view->mode(), 2u);
    EXPECT_EQ(view->state(), view->stateForMode(2));
    EXPECT_EQ(view->stateForMode(1)->selectedLoopingTool(), 2u);
    EXPECT_EQ(view->stateForMode(2)->view(), view);
}

TEST(TurntableViewTest, ADeckWithoutModelIsInModeOne)
{
    auto deck = platform::make<Turntable>(1);
    auto view = platform::make<TurntableView>(*deck);
    EXPECT_EQ(view->mode(), 1u);
    EXPECT_EQ(view->stateForMode(4), nullptr);
}

}  // namespace
