/*
 * Checks that switching the view between modes clears the sampler flag of the mode being left, in
 * both directions, and keeps that of the mode being entered.
 */
#include "Classes/model/DJModelViewStateController.h"

#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"

#include <gtest/gtest.h>

namespace {

struct DJModelViewStateControllerTest : ::testing::Test {
    DJModelViewStateControllerTest() { model->init(); }
    platform::Ref<DJModel> model = platform::make<DJModel>();
};

TEST_F(DJModelViewStateControllerTest, LeavingAModeHidesItsSampler)
{
    // The test never calls the controller, but must hold it while the modes change.
    const auto controller = platform::make<DJModelViewStateController>(*model);
    auto view = model->view();
    view->stateForMode(1)->setShowSampler(true);
    view->stateForMode(2)->setShowSampler(true);
    view->setMode(2);
    EXPECT_FALSE(view->stateForMode(1)->showSampler());
    EXPECT_TRUE(view->stateForMode(2)->showSampler());
    view->setMode(1);
    EXPECT_FALSE(view->stateForMode(2)->showSampler());
}

}  // namespace
