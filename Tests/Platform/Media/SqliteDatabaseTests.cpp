#include "Platform/Media/SqliteDatabase.h"

#include <gtest/gtest.h>

#include "Support/TemporaryFolder.h"

namespace {

using platform::SqliteDatabase;

// A damaged file can state a structure of a gigabyte; SQLite's heap stays below its bound, so
// the statement that would build it fails instead, while what a real index needs still runs.
TEST(SqliteDatabaseTest, AStatementNeedingMoreThanTheHeapLimitFailsWithoutTakingIt)
{
    qbtest::TemporaryFolder folder;
    auto opened = SqliteDatabase::open(folder.pathOf("index.sqlite"), SqliteDatabase::Access::readWrite);
    ASSERT_TRUE(opened) << opened.error().description();
    SqliteDatabase& database = **opened;
    const auto blob = [&](std::int64_t bytes) {
        return database.integerOf("SELECT length(randomblob(" + std::to_string(bytes) + "))");
    };
    const auto large = blob(SqliteDatabase::kHeapLimitBytes + (std::int64_t(1) << 20));
    ASSERT_FALSE(large);
    EXPECT_NE(large.error().description().find("out of memory"), std::string::npos) << large.error().description();
    const auto ordinary = blob(std::int64_t(8) << 20);
    ASSERT_TRUE(ordinary) << ordinary.error().description();
    EXPECT_EQ(*ordinary, std::int64_t(8) << 20);
}

}  // namespace
