// quib as a user starts it from a terminal: the answers that end at once (its help, its audio
// devices, a wrong option), two files at once, and a hang-up, which ends it as a request to
// end does.
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/HelperProcess.h"
#include "Support/MediaPlayerClient.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using qbtest::HelperProcess;

// Generous: a loaded machine, or a sanitizer build, starts the program slowly.
constexpr std::chrono::seconds kRunBound{90};

/// Reads what an ended quib said to its end (blank lines included).
void readToTheEnd(HelperProcess& quib) { quib.readUntilLineContaining("\x01 no such line", std::chrono::seconds(20)); }

std::string allOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> said;
};

class CommandLineAnswerTest : public ::testing::TestWithParam<AnswerCase> {
protected:
    qbtest::TemporaryFolder home;
};

TEST_P(CommandLineAnswerTest, AnswersAtOnceWithItsStatusAndTouchesNothing)
{
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), GetParam().arguments, HelperProcess::Options{{}, true});
    EXPECT_EQ(quib.waitForExit(), GetParam().status);
    readToTheEnd(quib);
    const std::string output = allOf(quib.linesRead());
    for (const std::string& text : GetParam().said) EXPECT_NE(output.find(text), std::string::npos) << text << " in:\n" << output;
    // PortAudio's probing of the cards and of a JACK server that does not run says nothing.
    for (const char* noise : {"ALSA lib", "jack", "JACK", "Cannot connect"}) EXPECT_EQ(output.find(noise), std::string::npos) << output;
    const auto made = platform::FileManager::contentsOfFolder(home.path());
    EXPECT_TRUE(made && made->empty()) << "the answer made files in its container";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineAnswerTest,
    ::testing::Values(
        AnswerCase{"Help", {"--help"}, 0, {"Usage: quib", "--list-audio-devices", "--quick-action TYPE", "DJTQuickActionAutomix",
                                            "QUIB_HOME", "QUIB_AUDIO_OUTPUT", "SIGHUP"}},
        AnswerCase{"ShortHelp", {"-h"}, 0, {"Usage: quib", "QUIB_AUDIO_OUTPUT"}},
        AnswerCase{"AudioDevices", {"--list-audio-devices"}, 0, {}},
        AnswerCase{"UnknownOption", {"--bogus", "a.wav"}, 2, {"quib: unknown option '--bogus'", "quib --help"}},
        AnswerCase{"QuickActionWithoutType", {"--quick-action"}, 2, {"needs a type"}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The program as a user starts it, on a bus of the test's own, headless, playing into a file.
class CommandLineRunTest : public ::testing::Test {
protected:
    std::string output() const { return home.pathOf("out.wav"); }
    std::string tone(const std::string& name) const
    {
        return audio.writeWav(name, qbtest::AudioFixtureFiles::toneWithClick(3 * 22050, 100), 22050);
    }
    /// The deck a line "Open 'NAME' from command line on deck N" put the file on; 0 for none.
    static int deckOpening(const std::vector<std::string>& lines, const std::string& name)
    {
        const std::string said = "Open '" + name + "' from command line on deck ";
        for (const std::string& line : lines)
            if (const auto at = line.find(said); at != std::string::npos) return std::atoi(line.c_str() + at + said.size());
        return 0;
    }
    /// The files the settings say decks 1 and 2 hold ("Turntable<n>State.persistentID": the
    /// file's name without extension, then its length); empty for a deck that holds none.
    std::vector<std::string> filesTheDecksHold() const
    {
        std::vector<std::string> held(2);
        const auto settings = platform::PropertyList::readFile(home.pathOf("Library/Preferences/com.corvandine.quib.plist"));
        if (!settings || !settings->isDictionary()) return held;
        for (std::size_t deck = 0; deck < held.size(); ++deck) {
            const std::string id = (*settings)["Turntable" + std::to_string(deck + 1) + "State.persistentID"].toString();
            held[deck] = id.substr(0, id.find('-'));
        }
        return held;
    }

    qbtest::PrivateSessionBus bus;
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles audio;
};

// The files load in their order, the first on deck 1 and the second on deck 2; a third has no
// deck of its own and is left alone rather than taking the place of one of the two.
TEST_F(CommandLineRunTest, TwoFilesLoadFirstOnDeckOneSecondOnDeckTwoAndAHangUpEndsQuibWritingItsOutput)
{
    ASSERT_TRUE(bus.started());
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(),
                       {tone("first.wav"), tone("second.wav"), tone("third.wav")},
                       HelperProcess::Options{{"QUIB_AUDIO_OUTPUT=file:" + output()}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Open 'second.wav' from command line", kRunBound)) << allOf(quib.linesRead());
    EXPECT_EQ(deckOpening(quib.linesRead(), "first.wav"), 1) << allOf(quib.linesRead());
    EXPECT_EQ(deckOpening(quib.linesRead(), "second.wav"), 2) << allOf(quib.linesRead());
    ASSERT_TRUE(qbtest::MediaPlayerClient::eventually(
        [&] { return filesTheDecksHold() == std::vector<std::string>{"first", "second"}; }, kRunBound))
        << allOf(quib.linesRead());

    ASSERT_EQ(::kill(quib.pid(), SIGHUP), 0);
    EXPECT_EQ(quib.waitForExit(kRunBound), 0);
    readToTheEnd(quib);
    EXPECT_NE(allOf(quib.linesRead()).find("quib stopped"), std::string::npos) << allOf(quib.linesRead());
    EXPECT_EQ(deckOpening(quib.linesRead(), "third.wav"), 0) << allOf(quib.linesRead());
    EXPECT_NE(allOf(quib.linesRead()).find("Not opening 'third.wav' from command line"), std::string::npos)
        << allOf(quib.linesRead());
    EXPECT_EQ(filesTheDecksHold(), (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(platform::FileManager::exists(output()));
    EXPECT_FALSE(qbtest::DecodedAudio::readFile(output()).empty());
}

TEST_F(CommandLineRunTest, AnOutputFileThatCannotBeWrittenIsSaidInOnePlainLine)
{
    ASSERT_TRUE(bus.started());
    const std::string unwritable = home.pathOf("no such folder/out.wav");
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {},
                       HelperProcess::Options{{"QUIB_AUDIO_OUTPUT=file:" + unwritable}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Analytics:", kRunBound)) << allOf(quib.linesRead());   // launched
    quib.terminate();
    EXPECT_EQ(quib.waitForExit(kRunBound), 0);
    readToTheEnd(quib);
    std::vector<std::string> aboutTheFile;
    for (const std::string& line : quib.linesRead())
        if (line.find("out.wav") != std::string::npos || line.find("OSStatus") != std::string::npos ||
            line.find("errno") != std::string::npos)
            aboutTheFile.push_back(line);
    ASSERT_EQ(aboutTheFile.size(), 1u) << allOf(quib.linesRead());
    EXPECT_NE(aboutTheFile.front().find("cannot write the audio output file " + unwritable + ": No such file or directory"),
              std::string::npos)
        << aboutTheFile.front();
}

}  // namespace

TEST_F(CommandLineRunTest, AFileOnTheCommandLineLoadsOnADeckAndJoinsTheRecentDocuments)
{
    ASSERT_TRUE(bus.started());
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {tone("handed.wav")},
                       HelperProcess::Options{{"QUIB_AUDIO_OUTPUT=file:" + output()}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Open 'handed.wav' from command line", kRunBound)) << allOf(quib.linesRead());
    EXPECT_EQ(deckOpening(quib.linesRead(), "handed.wav"), 1);
    // My Files lists it: the recent documents' file, written soon after the change, holds it.
    const std::string recent = home.pathOf("Documents/.corvandine/MostRecentMediaDocuments.plist");
    ASSERT_TRUE(qbtest::MediaPlayerClient::eventually(
        [&] {
            const auto read = platform::PropertyList::readFile(recent);
            return read && read->isArray() && read->asArray().size() == 1u;
        },
        kRunBound))
        << allOf(quib.linesRead());
    ASSERT_TRUE(qbtest::MediaPlayerClient::eventually([&] { return filesTheDecksHold() == std::vector<std::string>{"handed", ""}; }, kRunBound))
        << allOf(quib.linesRead());
    ASSERT_EQ(::kill(quib.pid(), SIGHUP), 0);
    EXPECT_EQ(quib.waitForExit(kRunBound), 0);
}
