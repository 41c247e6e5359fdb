#include "Platform/Foundation/ApplicationContainer.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using platform::ApplicationContainer;
using platform::FileManager;

namespace {

/// Sets or unsets an environment variable for the length of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : _name(name)
    {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (_old) ::setenv(_name, _old->c_str(), 1);
        else ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

}  // namespace

class ApplicationContainerTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationContainer::setRootOverride({}); }
    void TearDown() override { ApplicationContainer::setRootOverride({}); }

    qbtest::TemporaryFolder folder;
};

namespace {

struct FolderCase {
    const char* name;
    std::string (*accessor)();
    const char* relative;
};

}  // namespace

class ApplicationContainerFolderTest : public ApplicationContainerTest,
                                       public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ApplicationContainerFolderTest, MakesEachFolderInsideTheRootOnDemand)
{
    const std::string home = folder.pathOf("home");
    const ScopedEnvironment quibHome("QUIB_HOME", home.c_str());
    const std::string relative = GetParam().relative;
    const std::string expected = relative.empty() ? home : home + "/" + relative;
    ASSERT_FALSE(FileManager::exists(expected));

    EXPECT_EQ(GetParam().accessor(), expected);
    EXPECT_TRUE(FileManager::isFolder(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationContainerFolderTest,
    ::testing::Values(FolderCase{"Root", &ApplicationContainer::root, ""},
                      FolderCase{"Documents", &ApplicationContainer::documentsFolder, "Documents"},
                      FolderCase{"Data", &ApplicationContainer::dataFolder, "Documents/.corvandine"},
                      FolderCase{"Inbox", &ApplicationContainer::inboxFolder, "Documents/Inbox"},
                      FolderCase{"Preferences", &ApplicationContainer::preferencesFolder, "Library/Preferences"},
                      FolderCase{"ApplicationSupport", &ApplicationContainer::applicationSupportFolder,
                                 "Library/Application Support"},
                      FolderCase{"Caches", &ApplicationContainer::cachesFolder, "Library/Caches"},
                      FolderCase{"Temporary", &ApplicationContainer::temporaryFolder, "tmp"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(ApplicationContainerTest, RereadsQuibHomeOnEveryCall)
{
    const std::string first = folder.pathOf("first");
    const std::string second = folder.pathOf("second");
    {
        const ScopedEnvironment quibHome("QUIB_HOME", first.c_str());
        EXPECT_EQ(ApplicationContainer::cachesFolder(), first + "/Library/Caches");
    }
    const ScopedEnvironment quibHome("QUIB_HOME", second.c_str());
    EXPECT_EQ(ApplicationContainer::cachesFolder(), second + "/Library/Caches");
}

namespace {

struct DefaultCase {
    const char* name;
    const char* xdgDataHome;  // relative to the test folder, or absolute text as is
    const char* expected;     // relative to the test folder
};

}  // namespace

class ApplicationContainerDefaultTest : public ApplicationContainerTest,
                                        public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ApplicationContainerDefaultTest, FollowsTheDataHomeWithoutQuibHome)
{
    const DefaultCase& c = GetParam();
    const ScopedEnvironment quibHome("QUIB_HOME", nullptr);
    const ScopedEnvironment home("HOME", folder.pathOf("user").c_str());
    const std::optional<std::string> data =
        c.xdgDataHome == nullptr ? std::nullopt
        : c.xdgDataHome[0] == '/' ? std::optional<std::string>(folder.pathOf(c.xdgDataHome + 1))
                                  : std::optional<std::string>(c.xdgDataHome);
    const ScopedEnvironment xdg("XDG_DATA_HOME", data ? data->c_str() : nullptr);

    EXPECT_EQ(ApplicationContainer::root(), folder.pathOf(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationContainerDefaultTest,
    ::testing::Values(DefaultCase{"DataHomeSet", "/data", "data/quib"},
                      DefaultCase{"DataHomeUnset", nullptr, "user/.local/share/quib"},
                      DefaultCase{"DataHomeEmpty", "", "user/.local/share/quib"},
                      DefaultCase{"RelativeDataHomeIgnored", "relative/data", "user/.local/share/quib"}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

TEST_F(ApplicationContainerTest, AnOverrideWinsUntilItIsCleared)
{
    const std::string home = folder.pathOf("home");
    const std::string chosen = folder.pathOf("chosen");
    const ScopedEnvironment quibHome("QUIB_HOME", home.c_str());

    ApplicationContainer::setRootOverride(chosen);
    EXPECT_EQ(ApplicationContainer::documentsFolder(), chosen + "/Documents");
    ApplicationContainer::setRootOverride({});
    EXPECT_EQ(ApplicationContainer::documentsFolder(), home + "/Documents");
}

TEST_F(ApplicationContainerTest, AFolderThatCannotBeMadeIsReportedOnceAndStillNamed)
{
    const std::string blocked = folder.writeFile("blocked", "a file, not a folder");
    const ScopedEnvironment quibHome("QUIB_HOME", blocked.c_str());
    const platform::LogCapture log;

    EXPECT_EQ(ApplicationContainer::preferencesFolder(), blocked + "/Library/Preferences");
    EXPECT_EQ(log.count("Warning: "), 1u);
    EXPECT_TRUE(log.contains(blocked));
}
