#include "Support/ProcessScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kReportVariable = "QUIB_SCRATCH_TEST_REPORT";
constexpr const char* kEndingVariable = "QUIB_SCRATCH_TEST_ENDING";

bool existsWithin(const std::string& path, std::chrono::seconds bound)
{
    // The keeper removes the folder just after the process ends: wait for that, boundedly.
    for (auto end = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < end;) {
        if (!std::filesystem::exists(path)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path);
}

struct EndingCase {
    const char* name;
    const char* ending;
};

}  // namespace

// Run only as the child of the test below: makes files in its process's folder, says where
// that folder is, then ends as it is told to.
TEST(ProcessScratchFolderChild, DISABLED_MakesFilesAndEnds)
{
    const char* report = std::getenv(kReportVariable);
    const char* ending = std::getenv(kEndingVariable);
    ASSERT_TRUE(report && ending);
    const std::string home = std::getenv("QUIB_HOME");
    const std::filesystem::path scratch = std::filesystem::temp_directory_path();
    std::ofstream(scratch / "left.txt") << "made by the test";
    std::filesystem::create_directories(std::filesystem::path(home) / "Library/Preferences");
    std::ofstream(report) << scratch.string();
    const std::string how = ending;
    if (how == "abort") std::abort();
    if (how == "kill") ::raise(SIGKILL);
    if (how == "exit") std::exit(3);
    ADD_FAILURE() << "a check that fails";
}

class ProcessScratchFolderTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ProcessScratchFolderTest, IsGoneHoweverTheProcessEnds)
{
    // The child's folder lies inside this process's own, which its TMPDIR names.
    const std::string report = (std::filesystem::temp_directory_path() / "report.txt").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kReportVariable, report.c_str(), 1);
        ::setenv(kEndingVariable, GetParam().ending, 1);
        ::unsetenv("GTEST_TOTAL_SHARDS");  // the one child test runs whatever shard this is
        ::unsetenv("GTEST_SHARD_INDEX");
        const int nothing = ::open("/dev/null", O_WRONLY);  // the child's failure is meant
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execl("/proc/self/exe", "ProcessScratchFolderChild", "--gtest_also_run_disabled_tests",
                "--gtest_filter=ProcessScratchFolderChild.*", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child was meant to fail";

    std::ifstream in(report);
    const std::string folder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(report);
    ASSERT_FALSE(folder.empty());
    ASSERT_NE(folder, std::filesystem::temp_directory_path().string());
    EXPECT_FALSE(existsWithin(folder, std::chrono::seconds(10))) << folder;
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessScratchFolderTest,
                         ::testing::Values(EndingCase{"FailedCheck", "fail"}, EndingCase{"Exit", "exit"},
                                           EndingCase{"Abort", "abort"}, EndingCase{"Kill", "kill"}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST(ProcessScratchFolderEnvironmentTest, PointsTheTemporaryHomeAndRuntimeFoldersInside)
{
    const std::string scratch = std::filesystem::temp_directory_path().string();
    EXPECT_NE(scratch, "/tmp");
    for (const char* name : {"QUIB_HOME", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(scratch + "/", 0), 0u) << name << "=" << value;
    }
    // Qt and the container accept a runtime folder only when nobody else may enter it.
    EXPECT_EQ(std::filesystem::status(std::getenv("XDG_RUNTIME_DIR")).permissions(), std::filesystem::perms::owner_all);
}
