#pragma once
#include <string>
#include <vector>

/// What quib's command line asks for: one of the answers that end at once (the help, the
/// version, the audio devices, an unknown option), or a run with the files to open and a quick
/// action to start with. Reading it touches nothing: no folder, no device, no window. The help
/// is the one text both `--help` and the manual page are made from. Any thread.
class QBCommandLine {
public:
    enum class Action { run, help, version, listAudioDevices, badUsage };

    /// Reads `arguments` (the program's name first).
    static QBCommandLine parse(const std::vector<std::string>& arguments);
    /// The usage, the options and the environment variables, as `--help` prints them.
    static std::string helpText();

    Action action() const noexcept { return _action; }
    /// For a bad usage, what was wrong ("unknown option '--bogus'").
    const std::string& problem() const noexcept { return _problem; }
    /// The quick action to start with ("--quick-action TYPE"), empty for none.
    const std::string& quickAction() const noexcept { return _quickAction; }
    /// The arguments without the options read here: the program's name and the files.
    const std::vector<std::string>& remaining() const noexcept { return _remaining; }

private:
    Action _action = Action::run;
    std::string _problem;
    std::string _quickAction;
    std::vector<std::string> _remaining;
};
