/*
 * Finds Xvfb on the search path, spawns it with the write end of a pipe, and blocks until it
 * reports its display number through that pipe. The constructor runs these steps in order; one
 * that fails leaves a message in _error and _display empty, so isRunning() stays false. The
 * destructor ends and reaps whatever was spawned, even a server that never reported.
 */
#include "Support/VirtualXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qbtest {

namespace {

// The server is up within a second or two on any machine; more means it hangs.
constexpr int kStartTimeoutMilliseconds = 10000;

}  // namespace

std::string VirtualXServer::program()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The `<=` gives an empty last entry its turn, as after a trailing colon, which then means the
    // current folder. For "/usr/bin:/bin" the second pass finds no colon, so `end` is the size 13,
    // and `start` becomes 14 and ends the loop.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

VirtualXServer::VirtualXServer(int width, int height)
{
    const std::string executable = program();
    if (executable.empty()) {
        _error = "Xvfb is not installed";
        return;
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        _error = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    ::fcntl(channel[0], F_SETFD, FD_CLOEXEC);   // only the write end goes to the server
    // The write end is not close-on-exec, so the server inherits it under this same number.
    const std::string displayFd = std::to_string(channel[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> arguments{executable, "-displayfd", displayFd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's chatter would only clutter the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned = ::posix_spawn(&_pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (spawned != 0) {
        _pid = -1;
        ::close(channel[0]);
        _error = std::string("cannot start Xvfb: ") + std::strerror(spawned);
        return;
    }
    // The server writes its display number and a newline once it takes clients.
    std::string number;
    pollfd wait{channel[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        if (::poll(&wait, 1, kStartTimeoutMilliseconds) <= 0) break;
        char bytes[16];
        const ssize_t count = ::read(channel[0], bytes, sizeof bytes);
        // With our write end closed, a server that dies early gives end of file here at once
        // instead of using up the timeout.
        if (count <= 0) break;
        number.append(bytes, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    // Without the newline the number may be cut short, such as "1" of "12".
    if (number.empty() || number.back() != '\n') {
        _error = "Xvfb did not start";
        return;
    }
    number.pop_back();
    _display = ":" + number;
}

VirtualXServer::~VirtualXServer()
{
    // Passing -1 to kill would signal every process this user may signal.
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie stays behind; a signal only restarts the wait.
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace qbtest
