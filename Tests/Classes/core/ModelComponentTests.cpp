/*
 * Fixes what the common base gives its parts: undefined keys are logged instead of failing, pickup
 * state is made on demand, and change notices are tied to the main thread.
 */
#include "Classes/core/ModelComponent.h"

#include "Classes/core/PickupState.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const platform::Key kMissing{"noSuchKey"};

TEST(ModelComponentTest, UndefinedKeysLogWithTheClassNameAndDoNothing)
{
    auto component = platform::make<ModelComponent>();
    // Has to exist before the two accesses, or their warnings would not be captured.
    const platform::LogCapture capture;
    EXPECT_TRUE(component->valueForKey(kMissing).isNone());
    component->setValueForKey(platform::Value(3), kMissing);
    EXPECT_TRUE(capture.contains("Warning: accessing undefined key \"noSuchKey\" in ModelComponent"));
    EXPECT_TRUE(capture.contains("Warning: setting undefined key \"noSuchKey\" in ModelComponent"));
}

TEST(ModelComponentTest, PickupStateIsMadeOnceAndResolvesAnyValuePath)
{
    auto component = platform::make<ModelComponent>();
    EXPECT_EQ(component->pickupState().get(), component->pickupState().get());
    // Nothing declares "gain"; reading through it yields the defaults, and a value written there
    // is found again later.
    EXPECT_FLOAT_EQ(component->valueForKeyPath(platform::KeyPath("pickupState.gain.value")).toFloat(), 0.0f);
    EXPECT_FALSE(component->valueForKeyPath(platform::KeyPath("pickupState.gain.active")).toBool());
    component->setValueForKeyPath(platform::Value(0.25f), platform::KeyPath("pickupState.gain.value"));
    EXPECT_FLOAT_EQ(component->valueForKeyPath(platform::KeyPath("pickupState.gain.value")).toFloat(), 0.25f);
}

// The base binds every part to the main thread: a setter's change notice taken anywhere else
// stops the program, without a check in the setter.
TEST(ModelComponentDeathTest, AChangeNoticeOffTheMainThreadStopsTheProgram)
{
    auto component = platform::make<ModelComponent>();
    {
        // The same notice on the main thread passes, so the death below comes from the thread and
        // not from the key.
        const platform::ChangeNotice onMain(*component, ModelComponent::kPickupState);
    }
    // The statement runs in a child process, so this one survives. The join matters: destroying a
    // joinable std::thread would itself terminate the child.
    EXPECT_DEATH(
        {
            std::thread other([&] { const platform::ChangeNotice offMain(*component, ModelComponent::kPickupState); });
            other.join();
        },
        "assertion failed");
}

}  // namespace
