/*
 * Checks that the launch registers the default settings and completes the object factory, and that
 * it logs a single line telling where the program runs and with which framework.
 */
#include "Classes/model/QBCoreLaunch.h"

#include "Classes/core/QBObjectFactory.h"
#include "Pellucor/model/PellucorVersion.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs in a child process, so that the shared factory and settings of this test binary stay
// untouched for the other tests.
TEST(QBCoreLaunchTest, RegistersTheFactorySettingsAndRunsTheFactoryOnce)
{
    // In this style the child runs the test binary afresh instead of going on from a fork of a
    // process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QBCoreLaunch::start();
            const bool registered = platform::Defaults::standard().integerForKey("DJRecordingFileType") == 4;
            std::exit(registered && QBObjectFactory::shared().isDone() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(QBCoreLaunchTest, TheStartupLineNamesTheContainerAndTheFrameworkVersion)
{
    // Lines logged by other threads are left out; they would upset the exact count below.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    QBCoreLaunch::logStartup();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines.front();
    EXPECT_NE(line.find("quib "), std::string::npos) << line;
    EXPECT_NE(line.find(" is running in " + platform::ApplicationContainer::root()), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(", with Pellucor ") + pellucor::frameworkVersion()), std::string::npos) << line;
}

}  // namespace
