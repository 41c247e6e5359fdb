/*
 * Checks that the framework version is two or three groups of digits joined by dots, such as 1.0
 * or 1.2.3.
 */
#include "Pellucor/model/PellucorVersion.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(PellucorVersionTest, IsAReleaseNumberOfDottedParts)
{
    const std::string version = pellucor::frameworkVersion();
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+(\\.[0-9]+){1,2}"))) << version;
}

}  // namespace
