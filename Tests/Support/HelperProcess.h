#pragma once
#include <chrono>
#include <optional>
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

    /// What else a helper gets: variables ("NAME=value") that replace the test's own, and
    /// whether its errors (the program's log) come with its output.
    struct Options {
        std::vector<std::string> environment;
        bool withErrors = false;
    };

    /// Starts the helper at `path` with `arguments`, its container at `home`.
    HelperProcess(const std::string& path, const std::string& home, const std::vector<std::string>& arguments = {});
    HelperProcess(const std::string& path, const std::string& home, const std::vector<std::string>& arguments,
                  const Options& options);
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
    /// Reads on to the first line holding `text` (true), or the end of the output or the bound.
    bool readUntilLineContaining(const std::string& text, std::chrono::seconds bound = kLineBound);
    /// The lines read so far.
    const std::vector<std::string>& linesRead() const noexcept { return _lines; }
    /// Asks the helper to end (SIGTERM).
    void terminate();
    /// Waits up to the bound for the helper to end: its exit status, none when it did not end
    /// (or ended by a signal).
    std::optional<int> waitForExit(std::chrono::seconds bound = kLineBound);
    /// Kills the helper with SIGKILL and waits for it.
    void kill();

private:
    pid_t _pid = -1;
    int _out = -1;
    int _in = -1;
    std::string _pending;
    std::vector<std::string> _lines;
};

}  // namespace qbtest
