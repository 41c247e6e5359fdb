#include "Platform/Audio/AudioFileDecoder.h"

#include "Support/DecodedAudio.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kLineBound = std::chrono::seconds(60);   // a hung helper fails, not the run

std::string helperPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quib-recording-kill-helper").string();
}

// Reads the helper's report until the line `wanted`; false at its end or after the bound.
bool waitForLine(int fd, const std::string& wanted)
{
    std::string pending;
    for (;;) {
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            if (pending.substr(0, end) == wanted) return true;
            pending.erase(0, end + 1);
        }
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, int(std::chrono::milliseconds(kLineBound).count())) <= 0) return false;
        char chunk[256];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) return false;
        pending.append(chunk, std::size_t(got));
    }
}

TEST(AudioFileWriterKill, AKilledRecorderLeavesEveryTypeReadableUpToItsLastSync)
{
    qbtest::TemporaryFolder folder;
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const std::string path = helperPath();
    const std::string target = folder.path();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(target.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Every file has synced after four seconds of audio: what it keeps reaches that sync but for
    // the audio its encoder and its last fragment still held (under a second).
    const bool reached = waitForLine(out[0], "synced 4");
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    ASSERT_TRUE(reached);
    for (const char* name : {"0.caf", "1.caf", "2.aif", "3.aif", "4.m4a", "5.wav"}) {
        auto decoder = platform::AudioFileDecoder::open(folder.pathOf(name));
        ASSERT_TRUE(decoder) << name << ": " << decoder.error().description();
        const auto decoded = qbtest::DecodedAudio::readAll(*decoder.value());
        EXPECT_GE(decoded[0].size(), std::size_t(3 * 44100)) << name;
    }
}

}  // namespace
