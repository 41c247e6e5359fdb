// The desktop program's own latencies: from a start of the program to the first turn of its
// main loop (offscreen, the null device, no session bus; target under 500 ms), and from a new
// now-playing entry to the desktop's media-player client hearing the Metadata change (target
// under 5 ms).
#include "Platform/Media/MprisService.h"
#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/Media/RemoteCommandCenter.h"
#include "Platform/UI/ApplicationHost.h"
#include "Platform/UI/GuiApplication.h"
#include "Support/HelperProcess.h"
#include "Support/PrivateSessionBus.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

/// Hears the media player's PropertiesChanged signals on `connection` and counts those that
/// carry Metadata. Main thread.
class DesktopBenchClient final : public QObject {
    Q_OBJECT
public:
    explicit DesktopBenchClient(QDBusConnection connection) : _connection(std::move(connection))
    {
        _connection.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    int metadataChanges() const noexcept { return _metadataChanges; }

private slots:
    void propertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
    {
        if (changed.contains(QStringLiteral("Metadata"))) ++_metadataChanges;
    }

private:
    QDBusConnection _connection;
    int _metadataChanges = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// A short stereo WAV of silence: the file the program opens at its first loop turn.
std::string writeSilence(const std::string& folder)
{
    const std::string path = folder + "/start.wav";
    std::ofstream file(path, std::ios::binary);
    const auto word = [&](std::uint32_t value, int bytes) {
        for (int index = 0; index < bytes; ++index) file.put(static_cast<char>((value >> (8 * index)) & 0xff));
    };
    const std::uint32_t frames = 4410;
    file << "RIFF";
    word(36 + frames * 4, 4);
    file << "WAVEfmt ";
    word(16, 4);
    word(1, 2);   // PCM
    word(2, 2);
    word(44100, 4);
    word(44100 * 4, 4);
    word(4, 2);
    word(16, 2);
    file << "data";
    word(frames * 4, 4);
    for (std::uint32_t frame = 0; frame < frames; ++frame) word(0, 4);
    return path;
}

// Each iteration starts `quib start.wav` and waits for the line its first loop turn writes
// (the command line's file is opened from the first block of the main queue), then ends it.
void startupToTheFirstLoopTurn(benchmark::State& state)
{
    char pattern[] = "/tmp/quib-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = made;
    const std::string file = writeSilence(folder);
    const std::string quib = qbtest::HelperProcess::pathNextToTest("quib");
    const qbtest::HelperProcess::Options options{
        {"QT_QPA_PLATFORM=offscreen", "QUIB_AUDIO_OUTPUT=null", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
         "QUIB_BUNDLE=" + (std::filesystem::path(quib).parent_path() / "Resources").string()},
        true};
    for (auto _ : state) {
        const auto start = Clock::now();
        qbtest::HelperProcess program(quib, folder + "/home", {file}, options);
        const bool turned = program.readUntilLineContaining("Open 'start.wav' from command line", std::chrono::seconds(30));
        const auto elapsed = Clock::now() - start;
        program.terminate();
        program.waitForExit(std::chrono::seconds(30));
        if (!turned) {
            state.SkipWithError("the program did not reach its first loop turn");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(startupToTheFirstLoopTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A new track in the now-playing centre until the client on the bus has the PropertiesChanged
// signal carrying the new Metadata.
void metadataChangeSignalled(benchmark::State& state)
{
    // Headless unless a display exists, as the program chooses.
    if (const auto chosen = platform::ApplicationHost::qtPlatformFor(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                                     std::getenv("WAYLAND_DISPLAY")))
        ::setenv("QT_QPA_PLATFORM", chosen->c_str(), 1);
    platform::GuiApplication application;
    qbtest::PrivateSessionBus bus;
    if (!bus.started()) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    platform::NowPlayingInfoCenter center;
    platform::RemoteCommandCenter commands;
    platform::MprisService service(center, commands, {});
    if (!service.start()) {
        state.SkipWithError("the media-player service did not start");
        return;
    }
    QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "bench client");
    DesktopBenchClient listener(client);
    int track = 0;
    for (auto _ : state) {
        const int seen = listener.metadataChanges();
        const auto start = Clock::now();
        ++track;
        center.setNowPlayingInfo({{platform::NowPlayingInfoCenter::kTitle, "Track " + std::to_string(track)},
                                  {platform::NowPlayingInfoCenter::kPlaybackDuration, 180.0},
                                  {platform::NowPlayingInfoCenter::kIdentifier, track}});
        while (listener.metadataChanges() == seen && Clock::now() - start < std::chrono::seconds(5))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    QDBusConnection::disconnectFromBus("bench client");
}
BENCHMARK(metadataChangeSignalled)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

#include "DesktopBench.moc"
