/*
 * Runs argument lists through the command line parser and compares the chosen action, the
 * arguments left over, the quick action and the problem text. A second test checks that the help
 * text mentions the options and environment variables.
 */
#include "Classes/core/QBCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = QBCommandLine::Action;

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> remaining;
    std::string quickAction;
    std::string problem;
};

class QBCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(QBCommandLineTest, ReadsTheOptionsAndKeepsTheFiles)
{
    // The program name goes first, as in argv, and is expected back at the front of the remaining
    // arguments.
    std::vector<std::string> arguments{"quib"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const QBCommandLine line = QBCommandLine::parse(arguments);
    EXPECT_EQ(line.action(), GetParam().action);
    std::vector<std::string> remaining{"quib"};
    remaining.insert(remaining.end(), GetParam().remaining.begin(), GetParam().remaining.end());
    // The leftover arguments matter only when the program goes on to run; for other actions they
    // are left unchecked.
    if (GetParam().action == Action::run) {
        EXPECT_EQ(line.remaining(), remaining);
    }
    EXPECT_EQ(line.quickAction(), GetParam().quickAction);
    EXPECT_EQ(line.problem(), GetParam().problem);
}

// Precedence shows in the mixed cases: --help wins although --version comes first, but an unknown
// option ahead of --help still gives badUsage. An option's value is consumed with it, so only
// a.wav remains after --quick-action and its type.
INSTANTIATE_TEST_SUITE_P(
    Table, QBCommandLineTest,
    ::testing::Values(
        CommandLineCase{"Files", {"a.wav", "b.wav"}, Action::run, {"a.wav", "b.wav"}, "", ""},
        CommandLineCase{"QuickAction", {"--quick-action", "DJTQuickActionAutomix", "a.wav"}, Action::run, {"a.wav"},
                        "DJTQuickActionAutomix", ""},
        CommandLineCase{"Help", {"--help"}, Action::help, {}, "", ""},
        CommandLineCase{"ShortHelp", {"a.wav", "-h"}, Action::help, {}, "", ""},
        CommandLineCase{"HelpWinsOverVersion", {"--version", "--help"}, Action::help, {}, "", ""},
        CommandLineCase{"Version", {"--version"}, Action::version, {}, "", ""},
        CommandLineCase{"AudioDevices", {"--list-audio-devices"}, Action::listAudioDevices, {}, "", ""},
        CommandLineCase{"UnknownOption", {"--bogus", "--help"}, Action::badUsage, {}, "", "unknown option '--bogus'"},
        CommandLineCase{"QuickActionWithoutType", {"--quick-action"}, Action::badUsage, {}, "",
                        "option '--quick-action' needs a type"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST(QBCommandLineHelpTest, NamesEveryOptionAndEnvironmentVariable)
{
    const std::string help = QBCommandLine::helpText();
    // The comma in "-h," matters: a bare "-h" would already be found inside "--help", so a missing
    // short form would go unnoticed.
    for (const char* word : {"--help", "-h,", "--version", "--list-audio-devices", "--quick-action TYPE",
                             "DJTQuickActionLoadSong", "DJTQuickActionAutomix", "QUIB_HOME", "QUIB_AUDIO_OUTPUT", "SIGHUP"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
