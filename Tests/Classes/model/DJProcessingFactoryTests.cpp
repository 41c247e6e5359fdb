#include "Classes/model/DJProcessingFactory.h"

#include "Classes/decks/DJProcessingTurntableController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"

#include <gtest/gtest.h>

namespace {

// Each deck of the model gets a controller that watches that deck's loads.
TEST(DJProcessingFactoryTest, GivesEveryDeckOfTheModelItsAnalysisController)
{
    auto model = platform::make<DJModel>();
    model->init();
    DJProcessingFactory factory(*model);
    ASSERT_EQ(factory.controllers().size(), model->turntables().size());
    for (const platform::Value& entry : model->turntables()) {
        Turntable& deck = *entry.as<Turntable>();
        deck.song()->setLoadingSuccess(true);  // an empty song: an error, no run
        EXPECT_TRUE(deck.song()->processingError()) << deck.turntableNumber();
    }
}

}  // namespace
