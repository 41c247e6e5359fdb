// A process that ends while a player opens its file ends: no worker waits on the main thread,
// which is busy ending the process and no longer runs its loop.
#include "Support/AudioFixtureFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRuns = 20;   // each run hung before the fix
constexpr auto kHangBound = std::chrono::seconds(30);   // a hung run fails, it does not stop the suite

std::string helperPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quib-quit-during-load-helper").string();
}

// The helper's exit status, or -1 when it had to be killed.
int runHelper(const std::string& audio)
{
    const std::string path = helperPath();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(audio.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(QuitDuringLoadTest, TheProcessEndsWhileAFileOpens)
{
    const qbtest::AudioFixtureFiles files;
    const std::string tone = files.writeWav("tone.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 100));
    for (int run = 0; run < kRuns; ++run) ASSERT_EQ(runHelper(tone), 0) << "run " << run;
}

}  // namespace
