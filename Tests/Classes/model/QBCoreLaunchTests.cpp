#include "Classes/model/QBCoreLaunch.h"

#include "Classes/core/QBObjectFactory.h"

#include "Platform/Foundation/Defaults.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs in a child process, so that the shared factory and settings of this test binary stay
// untouched for the other tests.
TEST(QBCoreLaunchTest, RegistersTheFactorySettingsAndRunsTheFactoryOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QBCoreLaunch::start();
            const bool registered = platform::Defaults::standard().integerForKey("DJRecordingFileType") == 4;
            std::exit(registered && QBObjectFactory::shared().isDone() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
