/*
 * Checks that a file or folder can be marked for backup tools to skip, and that the marks read
 * back. The tests work in temporary folders of their own, call exclude, and then ask the separate
 * queries which marks are present. The extended attribute is demanded outright, while the no-dump
 * flag is not, since a file system may not take it.
 */
#include "Platform/Foundation/BackupExclusion.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

TEST(BackupExclusionTest, MarksAFileForBackupTools)
{
    const qbtest::TemporaryFolder folder;
    const std::string file = folder.writeFile("Recording.m4a", "audio");
    EXPECT_FALSE(platform::BackupExclusion::isExcluded(file));

    const platform::VoidResult result = platform::BackupExclusion::exclude(file);
    ASSERT_TRUE(result.ok()) << result.error().description();
    EXPECT_TRUE(platform::BackupExclusion::isExcluded(file));
    // The temporary folder's file system takes at least the attribute (ext4, btrfs, xfs and
    // tmpfs all do); where it takes the flag too, both are set.
    EXPECT_TRUE(platform::BackupExclusion::hasRobotsAttribute(file));
    // Zeroed and longer than the value: getxattr adds no terminator, so the 5 bytes of "false"
    // only read as a C string because of the zeros behind them.
    char value[8] = {};
    EXPECT_EQ(::getxattr(file.c_str(), platform::BackupExclusion::kAttributeName, value, sizeof value), 5);
    EXPECT_STREQ(value, "false");
}

TEST(BackupExclusionTest, MarkingTwiceKeepsTheMarks)
{
    const qbtest::TemporaryFolder folder;
    const std::string sub = folder.makeFolder("Cache");
    ASSERT_TRUE(platform::BackupExclusion::exclude(sub).ok());
    // Remembered rather than expected to be true, so the test holds with or without flag support.
    const bool flag = platform::BackupExclusion::hasNoDumpFlag(sub);
    ASSERT_TRUE(platform::BackupExclusion::exclude(sub).ok());
    EXPECT_EQ(platform::BackupExclusion::hasNoDumpFlag(sub), flag);
    EXPECT_TRUE(platform::BackupExclusion::hasRobotsAttribute(sub));
}

TEST(BackupExclusionTest, AMissingFileFailsNamingThePath)
{
    const qbtest::TemporaryFolder folder;
    const std::string missing = folder.pathOf("gone.aif");
    const platform::VoidResult result = platform::BackupExclusion::exclude(missing);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().description().find(missing), std::string::npos);
    EXPECT_FALSE(platform::BackupExclusion::isExcluded(missing));
}

}  // namespace
