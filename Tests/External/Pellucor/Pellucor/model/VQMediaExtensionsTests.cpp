/*
 * Checks that asking for the support folder creates it under the container's root, that asking
 * again gives the same path, and that a failure gives none and one log line.
 */
#include "Pellucor/model/VQMediaExtensions.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class VQMediaExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationContainer::setRootOverride(home.path()); }
    // Runs before `home` is destroyed, so the override does not outlive the folder it names.
    void TearDown() override { ApplicationContainer::setRootOverride({}); }
    qbtest::TemporaryFolder home;
};

TEST_F(VQMediaExtensionsTest, TheSupportFolderEndsWithTheExecutablesNameAndExists)
{
    const auto path = vq_applicationSupportFolderPath();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, home.pathOf("Library/Application Support/quib"));
    EXPECT_TRUE(FileManager::isFolder(*path));
    EXPECT_EQ(vq_applicationSupportFolderPath(), path);  // a second call finds it
}

TEST_F(VQMediaExtensionsTest, AFolderThatCannotBeMadeGivesNoneAndALogLine)
{
    // A plain file already holding the folder's name is what makes the creation fail.
    home.writeFile("Library/Application Support/quib", "a file where the folder should be");
    // Limited to this thread, so that lines logged by others cannot upset the exact counts below.
    const LogCapture log(LogCapture::Threads::callingOnly);
    EXPECT_FALSE(vq_applicationSupportFolderPath().has_value());
    EXPECT_EQ(log.count("Failed to create dir"), 1u);
    EXPECT_EQ(log.count("[Line "), 1u);
}

}  // namespace
