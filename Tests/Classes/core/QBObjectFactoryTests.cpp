/*
 * Checks that the object factory makes shared controllers from a list of class names, one after
 * the other, and wakes each before it makes the next. Small numbered controller classes write what
 * happens to them into one global event list, which the tests compare with the expected order. The
 * classes must be in the class registry before a factory runs. Shared instances live on after a
 * test, so the tests depend on not making one another's controllers first.
 */
#include "Classes/core/QBObjectFactory.h"

#include "Classes/core/QBSingletonController.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by the controllers below and cleared before each test of the fixture.
std::vector<std::string> g_events;

// Each controller notes when it is made and when it wakes, and checks in awakeFromNib that
// the controller above it in the list is already there.
template <int N>
class FactoryTestController : public platform::Object {
    QB_OBJECT(FactoryTestController)
public:
    // The name contains N, so each instantiation is a separate class to the registry and to the
    // singleton lookup.
    static std::string name() { return "FactoryTestController" + std::to_string(N); }
    FactoryTestController() { g_events.push_back("make " + std::to_string(N)); }
    void awakeFromNib() override
    {
        g_events.push_back("awake " + std::to_string(N));
        // if constexpr drops the lookup for N = 1; otherwise the template would refer to a
        // controller numbered 0, and then to ever lower ones.
        if constexpr (N > 1)
            sawPrevious = QBSingletonController::sharedInstanceForClassWithName(FactoryTestController<N - 1>::name()) != nullptr;
    }
    // Stays false for controller 1, which has no predecessor to look for.
    bool sawPrevious = false;
};

template <int N>
const platform::ClassInfo& FactoryTestController<N>::staticClassInfo()
{
    // The static is local to each instantiation, so every N gets one description, built on first
    // use, and the returned reference stays valid.
    static const auto info = platform::ClassInfo::describe<FactoryTestController<N>>(name(), platform::Object::staticClassInfo());
    return info;
}

class QBObjectFactoryTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture, so that the factory can find these classes
    // by name.
    static void SetUpTestSuite()
    {
        platform::ClassRegistry::shared().add(FactoryTestController<1>::staticClassInfo());
        platform::ClassRegistry::shared().add(FactoryTestController<2>::staticClassInfo());
        platform::ClassRegistry::shared().add(FactoryTestController<3>::staticClassInfo());
        platform::ClassRegistry::shared().add(FactoryTestController<4>::staticClassInfo());
    }
    void SetUp() override { g_events.clear(); }
};

TEST_F(QBObjectFactoryTest, CreatesInListOrderAndWakesEachBeforeTheNext)
{
    QBObjectFactory factory({FactoryTestController<1>::name(), FactoryTestController<2>::name(),
                             FactoryTestController<3>::name()});
    factory.createAll();
    // The alternating order is the point: making all three first and waking them afterwards would
    // leave the same objects but a different list.
    EXPECT_EQ(g_events, (std::vector<std::string>{"make 1", "awake 1", "make 2", "awake 2", "make 3", "awake 3"}));
    EXPECT_TRUE(factory.isDone());
    auto third = QBSingletonController::sharedInstanceForClassWithName(FactoryTestController<3>::name());
    // The cast is valid because the factory made this object from the class of that name. Its flag
    // shows that controller 2 could be found while controller 3 was waking.
    EXPECT_TRUE(static_cast<FactoryTestController<3>*>(third.get())->sawPrevious);
}

TEST_F(QBObjectFactoryTest, ASecondRunOnlyLogs)
{
    QBObjectFactory factory({"FactoryTestAbsent"});
    factory.createAll();
    // Opened only after the first run, so the warning about the absent class is not captured. That
    // run still counts as done although it made nothing.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    factory.createAll();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"QBObjectFactory: already created all objects"});
}

TEST_F(QBObjectFactoryTest, AlreadyRegisteredObjectsAreNotWokenTwiceByASecondRun)
{
    QBObjectFactory factory({"FactoryTestRegistered"});
    // The object is registered under a name that is not its class name and is unknown to the class
    // registry, so the factory can only use the existing instance.
    QBSingletonController::registerSharedInstanceForClassName(platform::make<FactoryTestController<1>>(),
                                                              "FactoryTestRegistered");
    // Drops the "make 1" noted while registering, leaving only what the factory itself causes.
    g_events.clear();
    factory.createAll();
    factory.createAll();
    // The first run wakes the ready-made object without making another, and the second run does
    // not touch it.
    EXPECT_EQ(g_events, std::vector<std::string>{"awake 1"});
}

TEST_F(QBObjectFactoryTest, AMissingClassIsWarnedAboutAndTheRunGoesOn)
{
    platform::LogCapture log;
    // A controller no other test makes: the shared instances outlive each test.
    QBObjectFactory factory({"FactoryTestMissing", FactoryTestController<4>::name()});
    factory.createAll();
    EXPECT_TRUE(log.contains("Warning: could not register instance for class: FactoryTestMissing"));
    EXPECT_TRUE(factory.isDone());
    // The missing name stands first in the list, so controller 4 exists only if the run went on
    // after the warning.
    EXPECT_TRUE(QBSingletonController::sharedInstanceForClassWithName(FactoryTestController<4>::name()));
}

TEST(QBObjectFactoryClassesTest, ListsTheControllersInTheirOrder)
{
    // The order matters as much as the names: each controller wakes before the next is made, so
    // moving an entry changes which others it can find while waking. A change to the list has to
    // be repeated here.
    const std::vector<std::string> expected = {
        "DJTAudioController", "DJSyncController", "DJProcessingFactory", "DJTempoRangeController",
        "DJTAutoSaveController", "QBMidiController", "QBMediaListsObserver", "QBNowPlayingController",
        "QBRemoteCommandController", "QBMidiClockController", "DJAutoPrecueingController", "DJAutoGainController",
        "DJAutoSyncController", "DJModelViewStateController", "DJModelUserDefaultsController", "QBAutomixController",
        "QBHistoryController", "QBQueueController", "QBDisplaySleepController", "DJTAutomixControllerDelegate",
        "QBUbiquitousKeyValueStoreSyncController", "DJTQuickActionsController", "DJTMidiBarController",
        "DJTHapticFeedbackController", "DJFXSelectionController", "QBSpotifySessionManager"};
    EXPECT_EQ(QBObjectFactory::factoryClasses(), expected);
}

}  // namespace
