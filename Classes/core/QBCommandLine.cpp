/*
 * Turns the argument list into one action, an optional quick action and the remaining arguments,
 * and supplies the help text. Parsing is a single pass that stops at the first bad option; nothing
 * is printed or started here, so acting on the result is left to the caller.
 */
#include "Classes/core/QBCommandLine.h"

QBCommandLine QBCommandLine::parse(const std::vector<std::string>& arguments)
{
    QBCommandLine line;
    // Gives back a copy of what was parsed so far, with the action replaced: "--help --bogus" ends
    // as bad usage, not as help.
    const auto bad = [&line](std::string problem) {
        line._action = Action::badUsage;
        line._problem = std::move(problem);
        return line;
    };
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Argument 0 is kept whatever it looks like, so the remaining list begins with it and
        // files follow. An empty argument and a lone "-" also count as plain arguments.
        if (index == 0 || argument.empty() || argument[0] != '-' || argument == "-") {
            line._remaining.push_back(argument);
        } else if (argument == "-h" || argument == "--help") {
            // Help overrides an earlier version or device-list request, and those two only replace
            // the default action. So help wins in either order, while between the other two the
            // first one given wins.
            line._action = Action::help;
        } else if (argument == "--version") {
            if (line._action == Action::run) line._action = Action::version;
        } else if (argument == "--list-audio-devices") {
            if (line._action == Action::run) line._action = Action::listAudioDevices;
        } else if (argument == "--quick-action") {
            // This check keeps the increment below inside the list. The next argument is taken as
            // it is, even with a leading dash, and a repeated option replaces the earlier type.
            if (index + 1 == arguments.size()) return bad("option '--quick-action' needs a type");
            line._quickAction = arguments[++index];
        } else {
            return bad("unknown option '" + argument + "'");
        }
    }
    return line;
}

std::string QBCommandLine::helpText()
{
    // The option names are written out here separately from the comparisons in parse, so a new or
    // renamed option needs both places changed.
    return "Usage: quib [OPTION]... [FILE]...\n"
           "Mix music on two decks. Each FILE loads on a deck of its own, the first on deck 1 and the\n"
           "second on deck 2; a FILE given while quib runs goes to the running quib, on the deck\n"
           "that is not playing.\n"
           "\n"
           "Options:\n"
           "  -h, --help              print this help and exit\n"
           "      --version           print the version and exit\n"
           "      --list-audio-devices\n"
           "                          print the PortAudio output devices with their channel counts\n"
           "                          and exit\n"
           "      --quick-action TYPE\n"
           "                          start with a quick action, as the desktop entry's actions do:\n"
           "                          DJTQuickActionLoadSong (load a song) or DJTQuickActionAutomix\n"
           "                          (start automix)\n"
           "\n"
           "Environment:\n"
           "  QUIB_HOME               the folder of quib's settings and data (by default\n"
           "                          $XDG_DATA_HOME/quib, else ~/.local/share/quib)\n"
           "  QUIB_AUDIO_OUTPUT       the audio output: 'portaudio' (the sound cards, else the\n"
           "                          system's default device), 'portaudio:NAME' (the PortAudio\n"
           "                          device whose name holds NAME; see --list-audio-devices),\n"
           "                          'null' (no sound) or 'file:PATH' (a WAV file of float samples,\n"
           "                          written in real time and complete under PATH when quib quits)\n"
           "  QUIB_BUNDLE             the folder of quib's resources (by default found beside the\n"
           "                          program)\n"
           "\n"
           "Exit status:\n"
           "  0                       quib ended normally, also on Ctrl-C, SIGTERM or SIGHUP, once\n"
           "                          its settings, lists and recordings are written\n"
           "  1                       quib could not start\n"
           "  2                       the command line is wrong\n";
}
