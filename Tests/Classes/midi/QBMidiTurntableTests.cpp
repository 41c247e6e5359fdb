#include "Classes/midi/QBMidiTurntable.h"

#include "Classes/decks/QBScratchingSecondOrderController.h"
#include "Classes/decks/Turntable.h"

#include <gtest/gtest.h>

namespace {

TEST(QBMidiTurntableTest, MakesItsDecksScratchingControllerOnceWithTheModelsOptions)
{
    auto deck = Turntable::turntableWithNumber(1);
    auto node = platform::make<QBMidiTurntable>(
        *deck, platform::ValueDictionary{{"autodetectSpinning", platform::Value(false)},
                                         {"rampingSpinningThreshold", platform::Value(0.0f)},
                                         {"rampOnEndScratching", platform::Value(true)}});
    QBScratchingController& controller = node->scratchingController();
    EXPECT_EQ(&node->scratchingController(), &controller);
    auto* secondOrder = dynamic_cast<QBScratchingSecondOrderController*>(&controller);
    ASSERT_NE(secondOrder, nullptr);
    EXPECT_FALSE(secondOrder->autodetectSpinning());
    EXPECT_FLOAT_EQ(secondOrder->rampingSpinningThreshold(), 0.0f);
    EXPECT_TRUE(secondOrder->rampOnEndScratching());
    EXPECT_FLOAT_EQ(secondOrder->spinningTimeout(), 0.2f);   // absent: the default
}

TEST(QBMidiTurntableTest, AClassNameFromDataOutsideTheAllowListGetsTheDefaultController)
{
    auto deck = Turntable::turntableWithNumber(2);
    auto node = platform::make<QBMidiTurntable>(
        *deck, platform::ValueDictionary{{"scratchingControllerClass", platform::Value(std::string("system"))}});
    EXPECT_NE(dynamic_cast<QBScratchingSecondOrderController*>(&node->scratchingController()), nullptr);
    EXPECT_TRUE(node->valueForKey(QBMidiTurntable::kScratchingController).asObject());
}

}  // namespace
