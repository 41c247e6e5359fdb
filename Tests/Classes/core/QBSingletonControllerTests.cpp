/*
 * Checks how shared instances are found by class or by name, and what happens when none can be
 * had. Small test classes stand for the different sources: one that is simply constructed, one
 * that publishes its own instance, one whose accessor gives nothing and one that is added to the
 * class registry late. The controller is used through static calls and keeps its instances from
 * one test to the next, so tests that register an instance do it under a name of their own.
 */
#include "Classes/core/QBSingletonController.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

// Counts constructions over the whole process and is never reset, so a test must compare against
// the value it read beforehand.
int g_made = 0;

// Has no shared-instance accessor, so the controller has to construct it, and the constructor
// makes that visible through g_made.
class RegistryTestController : public platform::Object {
    QB_OBJECT(RegistryTestController)
public:
    RegistryTestController() { ++g_made; }
};

const platform::ClassInfo& RegistryTestController::staticClassInfo()
{
    // Built on the first call and kept for the life of the process, so the reference handed out
    // stays valid.
    static const auto info =
        platform::ClassInfo::describe<RegistryTestController>("RegistryTestController", platform::Object::staticClassInfo());
    return info;
}

// Publishes one instance of its own, as the audio and sync controllers do.
class RegistryTestSharedController : public platform::Object {
    QB_OBJECT(RegistryTestSharedController)
public:
    static platform::Ref<platform::Object> sharedInstance()
    {
        // The static keeps one instance alive, which lets a test compare its address with what the
        // controller returns.
        static const auto shared = platform::make<RegistryTestSharedController>();
        return shared;
    }
};

// Handing over the accessor here is what tells the controller to ask the class for its instance
// instead of constructing one.
const platform::ClassInfo& RegistryTestSharedController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<RegistryTestSharedController>(
                                 "RegistryTestSharedController", platform::Object::staticClassInfo())
                                 .sharedInstance(&RegistryTestSharedController::sharedInstance);
    return info;
}

// A shared-instance accessor that gives nothing.
class RegistryTestEmptyShared : public platform::Object {
    QB_OBJECT(RegistryTestEmptyShared)
};

// The class can be looked up, yet its accessor returns a null reference. This reaches the failure
// that comes after a successful lookup.
const platform::ClassInfo& RegistryTestEmptyShared::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<RegistryTestEmptyShared>(
                                 "RegistryTestEmptyShared", platform::Object::staticClassInfo())
                                 .sharedInstance([] { return platform::Ref<platform::Object>(); });
    return info;
}

// Deliberately left out of SetUpTestSuite, because its test needs a first request that fails and
// adds the class itself afterwards.
class RegistryTestLateClass : public platform::Object {
    QB_OBJECT(RegistryTestLateClass)
};

const platform::ClassInfo& RegistryTestLateClass::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<RegistryTestLateClass>("RegistryTestLateClass", platform::Object::staticClassInfo());
    return info;
}

class QBSingletonControllerTest : public ::testing::Test {
protected:
    // Runs once for each test suite. The suite of missing cases inherits it, so the same three
    // classes are added again when both suites run in one process.
    static void SetUpTestSuite()
    {
        platform::ClassRegistry::shared().add(RegistryTestController::staticClassInfo());
        platform::ClassRegistry::shared().add(RegistryTestSharedController::staticClassInfo());
        platform::ClassRegistry::shared().add(RegistryTestEmptyShared::staticClassInfo());
    }
};

TEST_F(QBSingletonControllerTest, MakesOnFirstRequestAndReturnsTheSameInstanceAfter)
{
    // Other tests construct this class too, so the check is for a rise of exactly one: the first
    // request constructs and the second, made by class instead of by name, finds the same object.
    const int before = g_made;
    const auto first = QBSingletonController::sharedInstanceForClassWithName("RegistryTestController");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->className(), "RegistryTestController");
    const auto second = QBSingletonController::sharedInstanceForClass(RegistryTestController::staticClassInfo());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(g_made, before + 1);
}

TEST_F(QBSingletonControllerTest, TakesTheClassesOwnSharedInstance)
{
    const auto instance = QBSingletonController::sharedInstanceForClassWithName("RegistryTestSharedController");
    EXPECT_EQ(instance.get(), RegistryTestSharedController::sharedInstance().get());
}

// An instance is stored under the name passed in, not under the class of the object. Here the name
// differs from the class name, and the lookup still gives the registered object and not the one
// the class publishes.
TEST_F(QBSingletonControllerTest, ARegisteredInstanceWinsOverTheClassesSharedInstance)
{
    const auto registered = platform::make<RegistryTestSharedController>();
    QBSingletonController::registerSharedInstanceForClassName(registered, "RegistryTestSharedRegistered");
    EXPECT_EQ(QBSingletonController::sharedInstanceForClassWithName("RegistryTestSharedRegistered").get(),
              registered.get());
}

TEST_F(QBSingletonControllerTest, ASecondRegistrationReplacesTheFirst)
{
    const auto first = platform::make<RegistryTestController>();
    const auto second = platform::make<RegistryTestController>();
    QBSingletonController::registerSharedInstanceForClassName(first, "RegistryTestReplaced");
    QBSingletonController::registerSharedInstanceForClassName(second, "RegistryTestReplaced");
    EXPECT_EQ(QBSingletonController::sharedInstanceForClassWithName("RegistryTestReplaced").get(), second.get());
    // The local variable is the one remaining owner, so a count of 1 shows that replacing an entry
    // releases the old instance.
    EXPECT_EQ(first->retainCount(), 1);   // the registry let go of it
}

struct MissingCase {
    const char* className;
};

class QBSingletonControllerMissingTest : public QBSingletonControllerTest,
                                         public ::testing::WithParamInterface<MissingCase> {};

TEST_P(QBSingletonControllerMissingTest, GivesNullAndWarnsWhenNoInstanceComes)
{
    // The whole list of lines is compared below, so a line logged by another thread would fail the
    // test. The capture is therefore limited to the calling thread.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(QBSingletonController::sharedInstanceForClassWithName(GetParam().className));
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("Warning: could not register instance for class: ") +
                                                    GetParam().className});
}

// Two of the names belong to no registered class, and the third is a class whose accessor gives
// nothing. All three must end in the same single warning.
INSTANTIATE_TEST_SUITE_P(Table, QBSingletonControllerMissingTest,
                         ::testing::Values(MissingCase{"RegistryTestNoSuchClass"}, MissingCase{"RegistryTestEmptyShared"},
                                           MissingCase{"RegistryTestNeverDescribed"}));

TEST_F(QBSingletonControllerTest, ANullRegistrationIsNotStored)
{
    platform::LogCapture log;
    const auto kept = platform::make<RegistryTestController>();
    QBSingletonController::registerSharedInstanceForClassName(kept, "RegistryTestKept");
    // The null is refused with a warning and the entry stored a line earlier stays in place,
    // rather than being cleared.
    QBSingletonController::registerSharedInstanceForClassName(nullptr, "RegistryTestKept");
    EXPECT_TRUE(log.contains("Warning: could not register instance for class: RegistryTestKept"));
    EXPECT_EQ(QBSingletonController::sharedInstanceForClassWithName("RegistryTestKept").get(), kept.get());
}

// A failed request must not be remembered. The first one warns, the class is then added, and the
// second one succeeds without a warning, which leaves the count at 1.
TEST_F(QBSingletonControllerTest, AMissingClassIsTriedAgainOnTheNextRequest)
{
    platform::LogCapture log;
    EXPECT_FALSE(QBSingletonController::sharedInstanceForClassWithName("RegistryTestLateClass"));
    platform::ClassRegistry::shared().add(RegistryTestLateClass::staticClassInfo());
    const auto instance = QBSingletonController::sharedInstanceForClassWithName("RegistryTestLateClass");
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->className(), "RegistryTestLateClass");
    EXPECT_EQ(log.count("Warning: could not register instance"), 1u);
}

}  // namespace
