/*
 * Checks that a binder copies values from a model's key paths to a control, first when binding and
 * then on later changes. The fixture links a root model, a deck below it, a binder on the root and
 * a slider as the control. Tests change the deck and look at the slider, using its count of writes
 * where they must show that nothing arrived. The last test binds on another thread and drives the
 * main run loop by hand.
 */
#include "Classes/core/QBTModelBinder.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NegateBooleanTransformer.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"
#include "Support/TestModel.h"
#include "Support/TestSlider.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The gain is set before any binding exists, so a slider value of 0.25 can be traced to the first
// push. The binder must stay declared after the model, which it takes when it is constructed.
struct QBTModelBinderTest : ::testing::Test {
    QBTModelBinderTest()
    {
        model->setDeck(deck);
        deck->setGain(0.25f);
    }
    platform::Ref<qbtest::TestRoot> model = platform::make<qbtest::TestRoot>();
    platform::Ref<qbtest::TestDeck> deck = platform::make<qbtest::TestDeck>();
    platform::Ref<QBTModelBinder> binder = platform::make<QBTModelBinder>(model);
    platform::Ref<qbtest::TestSlider> slider = platform::make<qbtest::TestSlider>();
};

TEST_F(QBTModelBinderTest, PushesTheFirstValueAndEveryLaterOne)
{
    binder->bindObject(slider.get(), "value", "deck.gain");
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    deck->setGain(0.75f);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

// Both directions are checked: enabled true arrives as hidden false, and enabled false as hidden
// true.
TEST_F(QBTModelBinderTest, AppliesTheTransformer)
{
    deck->setEnabled(true);
    binder->bindObject(slider.get(), "hidden", "deck.enabled",
                       platform::ValueTransformerRegistry::shared().lookup(platform::ValueTransformerRegistry::kNegateBooleanName));
    EXPECT_FALSE(slider->isHidden());
    deck->setEnabled(false);
    EXPECT_TRUE(slider->isHidden());
}

// Two bindings may share a control and key, and each pushes its own model value. Unbinding by
// control and key takes away the older one, so gain goes silent while level still arrives.
TEST_F(QBTModelBinderTest, DuplicatesBothReceiveAndUnbindingRemovesOnlyTheFirst)
{
    binder->bindObject(slider.get(), "value", "deck.gain");
    binder->bindObject(slider.get(), "value", "deck.level");
    ASSERT_EQ(binder->bindings().size(), 2u);
    binder->unbindObject(*slider, "value");
    ASSERT_EQ(binder->bindings().size(), 1u);
    EXPECT_EQ(binder->bindings().front()->modelKeyPath(), "deck.level");
    // Counting writes also catches a write that would leave the value as it was.
    const int writes = slider->writes();
    deck->setGain(0.5f);  // the first binding is gone
    EXPECT_EQ(slider->writes(), writes);
    deck->setLevel(0.125);
    EXPECT_FLOAT_EQ(slider->value(), 0.125f);
}

TEST_F(QBTModelBinderTest, UnbindingAnUnknownKeyLogsAndChangesNothing)
{
    binder->bindObject(slider.get(), "value", "deck.gain");
    const platform::LogCapture capture;
    binder->unbindObject(*slider, "hidden");
    // The match stops at 0x because the address that follows differs from run to run.
    EXPECT_TRUE(capture.contains("Warning: cannot unbind unregistered key \"hidden\" of <TestSlider 0x"));
    EXPECT_EQ(binder->bindings().size(), 1u);
}

// A null control and a binder without a model are both refused with a log line, and neither leaves
// an entry in the bindings.
TEST_F(QBTModelBinderTest, RefusesAMissingModelOrControl)
{
    const platform::LogCapture capture;
    binder->bindObject(nullptr, "value", "deck.gain");
    auto empty = platform::make<QBTModelBinder>(nullptr);
    empty->bindObject(slider.get(), "value", "deck.gain");
    EXPECT_TRUE(capture.contains("Warning: binding nil control to \"deck.gain\""));
    EXPECT_TRUE(capture.contains("Error: no model set for"));
    EXPECT_TRUE(binder->bindings().empty());
    EXPECT_TRUE(empty->bindings().empty());
}

TEST_F(QBTModelBinderTest, AGoneControlIsSkipped)
{
    auto other = platform::make<qbtest::TestSlider>();
    binder->bindObject(other.get(), "value", "deck.gain");
    // Drops the last reference, as a binding does not keep its control alive. The binding itself
    // stays in the list and reports a null control from then on.
    other = nullptr;
    deck->setGain(0.9f);  // must not write to freed memory
    ASSERT_EQ(binder->bindings().size(), 1u);
    EXPECT_EQ(binder->bindings().front()->control(), nullptr);
}

// The two bindings have different keys, so a call that went by one key could not remove both.
TEST_F(QBTModelBinderTest, UnbindObjectsEndsEveryBinding)
{
    binder->bindObject(slider.get(), "value", "deck.gain");
    binder->bindObject(slider.get(), "tag", "deck.count");
    binder->unbindObjects();
    EXPECT_TRUE(binder->bindings().empty());
    const int writes = slider->writes();
    deck->setGain(0.1f);
    EXPECT_EQ(slider->writes(), writes);
}

// The worker pushes the first value at once, but the observation is added on the main thread when
// its run loop turns. The change to 0.6 falls between the two, so it arrives only if the value is
// pushed again when the observation is added.
TEST_F(QBTModelBinderTest, BindingOffTheMainThreadMissesNoChange)
{
    platform::RunLoopDriver driver(platform::RunLoop::main(), std::make_shared<platform::ManualClock>());
    std::thread worker([&] { binder->bindObject(slider.get(), "value", "deck.gain"); });
    // Joining first fixes the order: the first push is over before the gain is changed.
    worker.join();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);  // the first value, pushed on the worker
    deck->setGain(0.6f);                       // before the main thread added the observation
    driver.runUntilIdle();
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
    deck->setGain(0.7f);
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
}

}  // namespace
