#include "Support/ProcessScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qbtest {
namespace {

// Runs in the keeper: waits until every copy of the pipe's write end is closed, which the
// kernel does when the test process ends in any way, then removes the folder.
[[noreturn]] void keep(int link, const std::string& path)
{
    // Its own session, so a timeout that kills the test's process group leaves the keeper,
    // and no terminal or pipe of the test runner is held open by it.
    ::setsid();
    const int nothing = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(nothing, fd);
    char byte;
    for (;;) {
        const ssize_t got = ::read(link, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    ::_exit(0);
}

}  // namespace

ProcessScratchFolder::ProcessScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quib-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make the test process's folder");
    _path = pattern;
    const std::string home = _path + "/home";
    const std::string runtime = _path + "/runtime";
    if (::mkdir(home.c_str(), 0700) != 0 || ::mkdir(runtime.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make the folders of " + _path);

    int link[2];
    if (::pipe2(link, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the scratch keeper's pipe");
    const pid_t keeper = ::fork();
    if (keeper < 0) throw std::runtime_error("cannot start the scratch keeper");
    if (keeper == 0) {
        ::close(link[1]);
        keep(link[0], _path);
    }
    // The write end stays open until the process ends: its closing is what wakes the keeper.
    ::close(link[0]);

    ::setenv("TMPDIR", _path.c_str(), 1);
    ::setenv("QUIB_HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

}  // namespace qbtest
