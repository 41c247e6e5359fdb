#pragma once
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qbtest {

/// A helper program a durability test starts, talks to over its standard input and output
/// and kills at will: started with the test's environment plus `QUIB_HOME`, its output read
/// line by line with a bound, killed (if still running) when the object goes. Test thread.
class HelperProcess {
public:
    /// How long a line may take before the helper counts as hung.
    static constexpr std::chrono::seconds kLineBound{20};

    /// Starts the helper at `path` with `arguments`, its container at `home`.
    HelperProcess(const std::string& path, const std::string& home, const std::vector<std::string>& arguments = {});
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    /// The helper called `name` next to the running test program.
    static std::string pathNextToTest(const std::string& name);

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    /// Writes one byte to the helper's input (its signal to go on).
    bool go();
    /// The next line, or empty at the end of the output (or after the bound).
    std::string nextLine();
    /// Kills the helper with SIGKILL and waits for it.
    void kill();

private:
    pid_t _pid = -1;
    int _out = -1;
    int _in = -1;
    std::string _pending;
};

}  // namespace qbtest
