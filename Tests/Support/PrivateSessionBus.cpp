/*
 * Starts a bus daemon as a child process, reads its address from a pipe and redirects the
 * environment to it. The address doubles as the mark of success: while it is empty the variables
 * have not been touched, and the destructor leaves them alone. The process ID is tracked
 * separately, so a daemon that started but gave no address is still ended.
 */
#include "Support/PrivateSessionBus.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qbtest {
namespace {

// Keeps an unset variable apart from one set to an empty string, so that restore() can bring back
// either state.
std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value)
{
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

}  // namespace

PrivateSessionBus::PrivateSessionBus()
{
    int out[2];
    // Close-on-exec keeps both pipe ends out of the daemon; the copy that dup2 makes as its
    // standard output does not inherit the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    char program[] = "dbus-daemon";
    char session[] = "--session";
    // Without forking, the spawned process is the daemon itself, so `_pid` is the one to signal
    // and wait for.
    char nofork[] = "--nofork";
    char print[] = "--print-address=1";
    char* argv[] = {program, session, nofork, print, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool spawned = ::posix_spawnp(&_pid, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (!spawned) {
        // A failed spawn may leave any value in `_pid`, and the destructor signals whatever is
        // above 0.
        _pid = -1;
        ::close(out[0]);
        return;
    }
    std::string line;
    // The address can arrive in pieces, so they are gathered until a newline. The 20 s limit
    // applies to each wait, not to the whole loop. End of file means the daemon closed its output,
    // which shows only because this process has closed its own write end.
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) break;   // a daemon that says nothing is given up
        char chunk[512];
        const ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got <= 0) break;
        line.append(chunk, static_cast<std::size_t>(got));
        if (line.find('\n') != std::string::npos) break;
    }
    ::close(out[0]);
    // Text without a newline may be a partial address and is dropped.
    if (const auto end = line.find('\n'); end != std::string::npos) _address = line.substr(0, end);
    if (_address.empty()) return;
    _savedSession = variable("DBUS_SESSION_BUS_ADDRESS");
    _savedSystem = variable("DBUS_SYSTEM_BUS_ADDRESS");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", _address.c_str(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", _address.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (!_address.empty()) {
        restore("DBUS_SESSION_BUS_ADDRESS", _savedSession);
        restore("DBUS_SYSTEM_BUS_ADDRESS", _savedSystem);
    }
    // Waiting after the signal reaps the child, so no zombie is left and the daemon is gone when
    // the destructor returns.
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
}

}  // namespace qbtest
