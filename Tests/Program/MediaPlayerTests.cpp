#include "Platform/Foundation/Defaults.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HelperProcess.h"
#include "Support/MediaPlayerClient.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TemporaryFolder.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
#include <thread>

namespace {

using qbtest::HelperProcess;

// Generous: a loaded machine, or a sanitizer build, starts the program slowly.
constexpr std::chrono::seconds kBound{90};
const QString kPlayer = qbtest::MediaPlayerClient::kPlayer;

// The desktop's media-player controls as a user's desktop drives them: a client on the bus of
// the program that a test started.
class MediaPlayerTest : public qbtest::GuiApplicationSuite {
protected:
    QDBusMessage call(const QString& interface, const QString& member, const QVariantList& arguments = {})
    {
        return desktop.call(interface, member, arguments);
    }
    QVariant player(const QString& name) { return desktop.player(name); }
    QVariantMap metadata() { return desktop.metadata(); }
    static bool eventually(const std::function<bool()>& done) { return qbtest::MediaPlayerClient::eventually(done, kBound); }

    qbtest::PrivateSessionBus bus;
    qbtest::MediaPlayerClient desktop{bus.address()};
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles audio;
};

TEST_F(MediaPlayerTest, PlayFromTheDesktopPlaysTheFileTheProgramWasStartedWith)
{
    ASSERT_TRUE(bus.started());
    constexpr double kSeconds = 20.0;
    const std::string tone = audio.writeWav(
        "tone.wav", qbtest::AudioFixtureFiles::toneWithClick(static_cast<std::size_t>(kSeconds * 44100), 4410));
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {tone}, HelperProcess::Options{{}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Open 'tone.wav' from command line", kBound));

    // Loaded on the deck that the crossfader lets be heard, which the desktop shows.
    ASSERT_TRUE(eventually([&] { return metadata().value("mpris:length").toLongLong() > 0; }));
    const QVariantMap loaded = metadata();
    EXPECT_EQ(loaded.value("xesam:title").toString(), "tone");
    EXPECT_NEAR(loaded.value("mpris:length").toLongLong() / 1e6, kSeconds, 0.05);

    // The factory settings start a loaded deck playing: pause it from the desktop, then play.
    EXPECT_EQ(call(kPlayer, "Pause").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return player("PlaybackStatus").toString() == "Paused"; }));
    EXPECT_TRUE(player("CanPlay").toBool());
    EXPECT_EQ(call(kPlayer, "Play").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return player("PlaybackStatus").toString() == "Playing"; }));
    const qlonglong started = player("Position").toLongLong();
    EXPECT_TRUE(eventually([&] { return player("Position").toLongLong() > started; }));   // the deck runs

    quib.terminate();
    EXPECT_EQ(quib.waitForExit(kBound), 0);
}

// A stereo tone that starts at its peak (cosines of 440 and 660 Hz), so that its very first
// sample shows in what is played.
constexpr double kToneHz[2] = {440.0, 660.0};
std::vector<std::vector<float>> toneStartingAtItsPeak(std::size_t frames)
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            channels[c][i] = qbtest::AudioFixtureFiles::quantized(
                float(0.25 * std::cos(2 * std::numbers::pi * kToneHz[c] * double(i) / 44100.0)));
    return channels;
}

TEST_F(MediaPlayerTest, PlayFromTheDesktopPutsTheToneIntoTheFileOutputFromItsFirstSample)
{
    ASSERT_TRUE(bus.started());
    const auto tone = toneStartingAtItsPeak(10 * 44100);
    const std::string tonePath = audio.writeWav("tone.wav", tone);
    const std::string output = home.pathOf("out.wav");
    {
        // A loaded deck waits for Play rather than starting at once, and keeps the file's level
        // when its analysis ends.
        platform::Defaults settings(home.path() + "/Library/Preferences/com.corvandine.quib.plist");
        settings.setBoolForKey(false, "DJAutoPlay");
        settings.setBoolForKey(false, "DJAutoGainEnabled");
        ASSERT_TRUE(settings.synchronize());
    }
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {tonePath},
                       HelperProcess::Options{{"QUIB_AUDIO_OUTPUT=file:" + output}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Open 'tone.wav' from command line", kBound));
    ASSERT_TRUE(eventually([&] { return player("PlaybackStatus").toString() == "Paused"; }));
    EXPECT_EQ(call(kPlayer, "Play").type(), QDBusMessage::ReplyMessage);
    // Three seconds by the deck's clock: a loaded machine's paced output lags it, and 0.9 s of the
    // file are compared below.
    ASSERT_TRUE(eventually([&] { return player("Position").toLongLong() > 3000000; }));
    quib.terminate();
    ASSERT_EQ(quib.waitForExit(kBound), 0);   // quitting finishes the file

    const auto played = qbtest::DecodedAudio::readFile(output);
    ASSERT_EQ(played.size(), 4u);
    // Silence while the deck waited; then the tone from its first sample, after one fade-in.
    const auto heard = std::find_if(played[0].begin(), played[0].end(), [](float x) { return std::fabs(x) > 1e-3f; });
    ASSERT_NE(heard, played[0].end());
    const std::size_t first = std::size_t(heard - played[0].begin());
    constexpr std::size_t kFade = 128;
    constexpr std::size_t kCompared = 39690;   // 0.9 s
    ASSERT_GE(first, 3u);
    ASSERT_GE(played[0].size(), first + kCompared);
    // The tone as it sounds when its first sample is heard at `start` (in frames, with a
    // fraction: the chain may delay it by part of a frame).
    const auto expected = [&](std::size_t channel, std::size_t frame, double start) {
        return 0.25 * std::cos(2 * std::numbers::pi * kToneHz[channel] * (double(frame) - start) / 44100.0);
    };
    // The largest difference between the main pair and the tone heard from `start`, past the fade.
    const auto difference = [&](double start) {
        double largest = 0.0;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = first + kFade; i < first + kCompared; ++i)
                largest = std::max(largest, std::fabs(double(played[c][i]) - expected(c, i, start)));
        return largest;
    };
    double start = double(first);
    for (double at = double(first) - 3.0; at <= double(first); at += 0.05)   // the fade passes 1e-3 within 2 frames
        if (difference(at) < difference(start)) start = at;
    const auto silentUpTo = std::size_t(std::ceil(start));
    float before = 0.0f;
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t i = 0; i < silentUpTo; ++i) before = std::max(before, std::fabs(played[c][i]));
    EXPECT_EQ(before, 0.0f);
    // Each side its own frequency at the file's level (within ±0.5 dB of its peak), sample for
    // sample, nothing lost. (The first cycles may run a hair off speed 1: a few thousandths.)
    const double tolerance = 0.25 * (std::pow(10.0, 0.5 / 20.0) - 1.0);
    EXPECT_LT(difference(start), tolerance) << "heard from frame " << start;
    // The fade rises from the first heard sample on and never overshoots the tone.
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = silentUpTo; i < first + kFade; ++i)
            EXPECT_LE(std::fabs(played[c][i]), std::fabs(expected(c, i, start)) + tolerance) << "frame " << i;
    float cue = 0.0f;
    for (std::size_t c = 2; c < 4; ++c)
        for (const float x : played[c]) cue = std::max(cue, std::fabs(x));
    EXPECT_EQ(cue, 0.0f);
}

// A file name is bytes, which need not be UTF-8 (an old Latin-1 name, say): such a file opens
// from the command line and when the desktop hands it over, and its name stays on one line of
// the log, its bytes escaped.
TEST_F(MediaPlayerTest, FilesWhoseNamesAreNotUtf8OpenFromTheCommandLineAndFromTheDesktop)
{
    ASSERT_TRUE(bus.started());
    const auto tone = qbtest::AudioFixtureFiles::toneWithClick(5 * 44100, 4410);
    const std::string first = audio.writeWav("latin1-\xe9t\xe9.wav", tone);
    const std::string second = audio.writeWav("latin1-\xe9t\xe9 2.wav", tone);
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {first}, HelperProcess::Options{{}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Open 'latin1-\\xe9t\\xe9.wav' from command line", kBound))
        << ::testing::PrintToString(quib.linesRead());
    ASSERT_TRUE(eventually([&] { return metadata().value("mpris:length").toLongLong() > 0; }));

    // The desktop sends the URL as text, the name's bytes percent-encoded.
    const std::string uri = "file://" + audio.folder().path() + "/latin1-%E9t%E9%202.wav";
    ASSERT_EQ(second, audio.folder().path() + "/latin1-\xe9t\xe9 2.wav");
    EXPECT_EQ(call(kPlayer, "OpenUri", {QString::fromStdString(uri)}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(quib.readUntilLineContaining("Open 'latin1-\\xe9t\\xe9 2.wav' from media player", kBound))
        << ::testing::PrintToString(quib.linesRead());

    quib.terminate();
    EXPECT_EQ(quib.waitForExit(kBound), 0);
}

}  // namespace
