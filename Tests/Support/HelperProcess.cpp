/*
 * Starts a helper program with pipes on its standard input and output, and lets a test steer it
 * and read its lines with time limits. Reads go through one buffer of pending text, which the line
 * readers cut into lines and the wait for exit also fills. The process id is positive only while
 * there is a child to signal and reap; resetting it to -1 after reaping keeps later calls off a
 * process id the system may reuse.
 */
#include "Support/HelperProcess.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qbtest {

HelperProcess::HelperProcess(const std::string& path, const std::string& home, const std::vector<std::string>& arguments)
    : HelperProcess(path, home, arguments, Options{})
{
}

HelperProcess::HelperProcess(const std::string& path, const std::string& home, const std::vector<std::string>& arguments,
                             const Options& options)
{
    int out[2];
    int in[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited the
    // write end of its own input, it would never see that input end. The copies made with dup2
    // below do stay open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    std::vector<std::string> variables{"QUIB_HOME=" + home};
    variables.insert(variables.end(), options.environment.begin(), options.environment.end());
    const auto replaced = [&](std::string_view entry) {
        // Compares the name with its "=", so an override of "QUIB_HOME=" replaces that entry but
        // leaves one such as "QUIB_HOME2=" alone.
        for (const std::string& variable : variables)
            if (entry.starts_with(variable.substr(0, variable.find('=') + 1)))
                return true;
        return false;
    };
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry))
            variables.emplace_back(*entry);
    // Pointers are taken only once the list is complete, because growing the vector would move the
    // strings and leave them dangling. The same holds for the arguments below.
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Errors share the output pipe when asked for, so they turn up among the lines read; otherwise
    // they are dropped.
    if (options.withErrors)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv.data(), environment.data()) != 0)
        _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    // The child's ends are closed here by now. With the write end still open in the parent,
    // reading would never report the end of the output.
    _out = out[0];
    _in = in[1];
}

HelperProcess::~HelperProcess()
{
    // The child is killed and then reaped, so no zombie stays behind.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0)
        ::close(_out);
    if (_in >= 0)
        ::close(_in);
}

std::string HelperProcess::pathNextToTest(const std::string& name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

bool HelperProcess::go()
{
    return ::write(_in, "g", 1) == 1;
}

std::string HelperProcess::nextLine()
{
    for (;;) {
        if (const auto end = _pending.find('\n'); end != std::string::npos) {
            std::string line = _pending.substr(0, end);
            _pending.erase(0, end + 1);
            _lines.push_back(line);
            return line;
        }
        pollfd ready{_out, POLLIN, 0};
        // The limit applies to each wait for data, not to the whole line, so output arriving in
        // pieces starts it anew. A timeout and the end of the output both give an empty string,
        // just as a blank line does.
        if (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kLineBound).count())) <= 0)
            return {};
        char chunk[4096];
        const ssize_t got = ::read(_out, chunk, sizeof chunk);
        if (got <= 0)
            return {};
        _pending.append(chunk, static_cast<std::size_t>(got));
    }
}

bool HelperProcess::readUntilLineContaining(const std::string& text, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Buffered lines are used up before waiting, since poll knows nothing of text already
        // read. Lines after the match stay pending for the next call.
        for (auto end = _pending.find('\n'); end != std::string::npos; end = _pending.find('\n')) {
            _lines.push_back(_pending.substr(0, end));
            _pending.erase(0, end + 1);
            if (_lines.back().find(text) != std::string::npos)
                return true;
        }
        // Recomputed on every round, so a helper that keeps printing other lines cannot stretch
        // the bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{_out, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t got = ::read(_out, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        _pending.append(chunk, static_cast<std::size_t>(got));
    }
}

void HelperProcess::terminate()
{
    if (_pid > 0)
        ::kill(_pid, SIGTERM);
}

std::optional<int> HelperProcess::waitForExit(std::chrono::seconds bound)
{
    if (_pid <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which keeps the loop going until the
        // deadline.
        const pid_t done = ::waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            _pid = -1;
            // A child ended by a signal has no exit code and gives nullopt, the same as a timeout.
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // Nothing to wait on but the child's end: read its output meanwhile so it never
        // blocks on a full pipe.
        pollfd ready{_out, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0) {
            char chunk[4096];
            const ssize_t got = ::read(_out, chunk, sizeof chunk);
            // Kept rather than dropped, so the line readers can still return it after the exit.
            if (got > 0)
                _pending.append(chunk, static_cast<std::size_t>(got));
        }
    }
}

void HelperProcess::kill()
{
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

}  // namespace qbtest
