/*
 * Checks where the application keeps its folders and how that root is chosen. The tests steer the
 * choice through environment variables and a static override: the override beats QUIB_HOME, which
 * beats XDG_DATA_HOME, then HOME, then the password database, and last a private runtime folder.
 * Environment and override belong to the whole process, so scoped objects and the fixture put them
 * back after use. The last case needs a user without a password entry, and runs in a forked child
 * that reports back through a pipe.
 */
#include "Platform/Foundation/ApplicationContainer.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::ApplicationContainer;
using platform::FileManager;

namespace {

/// Sets or unsets an environment variable for the length of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : _name(name)
    {
        // The old value is copied, because the text getenv points to may change once the variable
        // is set again.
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
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* _name;
    // Empty means the variable was not set, which differs from being set to an empty text; the
    // destructor restores either state.
    std::optional<std::string> _old;
};

}  // namespace

// The override is static and would leak from one test into the next, so it is cleared on both
// sides of a test, even one that stopped at a failed assertion.
class ApplicationContainerTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationContainer::setRootOverride({}); }
    void TearDown() override { ApplicationContainer::setRootOverride({}); }

    qbtest::TemporaryFolder folder;
};

namespace {

struct FolderCase {
    const char* name;
    // The accessors take no object, so a plain function pointer lets one test body cover them.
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
    // Shows that neither the fixture nor the variable creates the folder, so that its presence
    // further down is the accessor's doing. The home folder is missing too, which means the
    // parents have to be made as well.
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
        // The inner scope ends before the second value is set. A root remembered from the first
        // call would show up as the wrong path in the second.
        const ScopedEnvironment quibHome("QUIB_HOME", first.c_str());
        EXPECT_EQ(ApplicationContainer::cachesFolder(), first + "/Library/Caches");
    }
    const ScopedEnvironment quibHome("QUIB_HOME", second.c_str());
    EXPECT_EQ(ApplicationContainer::cachesFolder(), second + "/Library/Caches");
}

namespace {

struct DefaultCase {
    const char* name;
    // Null leaves the variable unset. A leading slash places the path under the test folder, so
    // "/data" becomes the folder's own "data"; other text, the empty one included, is passed on
    // unchanged.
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
    // The temporary string may vanish after this line, since setenv copies the value.
    const ScopedEnvironment home("HOME", folder.pathOf("user").c_str());
    // Held in a named variable because the pointer taken from it is used in the next statement.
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

// QUIB_HOME stays set throughout, so the first check proves that the override takes precedence and
// the second that clearing it brings the variable back into effect.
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
    // A regular file in place of the root makes creating folders below it fail even for root,
    // which missing permissions would not. The accessor still returns the path it would have used
    // and logs a single warning.
    const std::string blocked = folder.writeFile("blocked", "a file, not a folder");
    const ScopedEnvironment quibHome("QUIB_HOME", blocked.c_str());
    // Must exist before the accessor runs, or the warning would go uncounted.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);

    EXPECT_EQ(ApplicationContainer::preferencesFolder(), blocked + "/Library/Preferences");
    EXPECT_EQ(log.count("Warning: "), 1u);
    EXPECT_TRUE(log.contains(blocked));
}

TEST_F(ApplicationContainerTest, WithoutHomeTakesTheHomeOfThePasswordDatabase)
{
    const ScopedEnvironment quibHome("QUIB_HOME", nullptr);
    const ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
    // With all three variables unset, the password entry of the current user is the remaining
    // source for the home folder.
    const ScopedEnvironment home("HOME", nullptr);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // Asks locateRoot() instead of root() because it returns a result, so a failure can be told
    // from a path.
    const platform::Result<std::string> root = ApplicationContainer::locateRoot();
    ASSERT_TRUE(root) << root.error().description();
    EXPECT_EQ(*root, std::string(user->pw_dir) + "/.local/share/quib");
}

namespace {

struct HomelessCase {
    const char* name;
    bool runtimeFolder;      // XDG_RUNTIME_DIR names a folder of the user's
    mode_t runtimeMode;
    // The success case expects "quib" inside the runtime folder; the empty text selects the branch
    // that checks the refusal message.
    const char* expected;    // the root inside the runtime folder, or "" for the refusal
};

}  // namespace

class ApplicationContainerHomelessTest : public ApplicationContainerTest,
                                         public ::testing::WithParamInterface<HomelessCase> {};

// A user the password database does not know (a container started with an arbitrary uid)
// only exists in a child that switches to such a uid, which takes the rights of root.
TEST_P(ApplicationContainerHomelessTest, FallsBackToAPrivateRuntimeFolderOrRefuses)
{
    if (::geteuid() != 0) GTEST_SKIP() << "switching to a user without a password entry takes root";
    // 54321 is only a starting point: the search moves up until it finds an id without a password
    // entry.
    uid_t stranger = 54321;
    while (::getpwuid(stranger) != nullptr) ++stranger;
    const HomelessCase& c = GetParam();
    // The stranger must pass through the folders on the way to the runtime folder.
    ASSERT_EQ(::chmod(std::filesystem::temp_directory_path().c_str(), 0711), 0);
    // Mode 0711 lets other users pass through the folder without listing it, which is enough for
    // the child to reach its runtime folder.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
    const std::string runtime = folder.makeFolder("run");
    // The folder goes to the stranger first, so that in the refused cases only the mode can be at
    // fault, not the owner.
    ASSERT_EQ(::chown(runtime.c_str(), stranger, stranger), 0);
    ASSERT_EQ(::chmod(runtime.c_str(), c.runtimeMode), 0);

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // Giving up root can't be undone, so it happens in a child. The child leaves through _exit,
    // which skips the destructors and test reporting that belong to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        ::unsetenv("QUIB_HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        if (c.runtimeFolder) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Exit code 3 marks a failure here, and 4 a failed write of the answer.
        if (::setgid(stranger) != 0 || ::setuid(stranger) != 0) ::_exit(3);
        const platform::Result<std::string> root = ApplicationContainer::locateRoot();
        const std::string answer = root ? *root : "refused: " + root.error().description();
        const bool written = ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(channel[1]);
    std::string answer;
    char chunk[256];
    // Reading ends when no write end of the pipe is open any more, which is why the parent closes
    // its own copy first. Taking the answer before waiting also means the child can't block on a
    // full pipe.
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the answer is judged, so a child that failed to switch users isn't mistaken
    // for a wrong root.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    if (*c.expected) {
        EXPECT_EQ(answer, runtime + "/" + c.expected);
    } else {
        EXPECT_EQ(answer.rfind("refused: ", 0), 0u) << answer;
        // The refusal has to name HOME, so the reader of the message learns which variable would
        // help.
        EXPECT_NE(answer.find("HOME"), std::string::npos) << answer;
    }
}

// Only mode 0700 is accepted. 0777 opens the folder to everyone and 0750 to the group, and either
// one leads to a refusal although the stranger owns the folder.
INSTANTIATE_TEST_SUITE_P(Table, ApplicationContainerHomelessTest,
                         ::testing::Values(HomelessCase{"PrivateRuntimeFolder", true, 0700, "quib"},
                                           HomelessCase{"NoRuntimeFolder", false, 0700, ""},
                                           HomelessCase{"SharedRuntimeFolder", true, 0777, ""},
                                           HomelessCase{"GroupRuntimeFolder", true, 0750, ""}),
                         [](const ::testing::TestParamInfo<HomelessCase>& info) { return std::string(info.param.name); });
