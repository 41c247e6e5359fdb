// One whole frame of the landscape screen in a 1280 × 800 point window: both decks turning
// (platter, record, needle, cue marks), both zooming strips scrolling, both meters moving,
// the labels following, and the window's view tree composed into its frame buffer; at scale
// 1 and 2. The budget is 8 ms of the main thread's time (the median, one core, Mesa's
// software rasteriser); "all_threads_cpu_ms" adds the time of the threads Qt hands large
// fills to, which on one core the frame waits for. Every frame draws both decks, as the
// screen does at 120 Hz. A second benchmark gives the worst of 600 frames (10 s at 60 Hz); a
// third times the frame with deck 1's tools sheet open over its record.
//
// Run with LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 QT_QPA_PLATFORM=offscreen and taskset
// for one core. With QUIB_SCREENSHOT_DIR set, the last frame timed at each scale is kept
// there as "bench-main-screen@<scale>x.png" to look at.
#include "BenchGuiApplication.h"
#include "Support/ScreenProfile.h"
#include "Support/SyntheticWaveform.h"

#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

using platform::make;

/// The main screen in a window of its own over the shared model's decks, each with a
/// 5-minute analysed song at a position the bench moves; deck 1's tools sheet open or not.
class MainScreenRig {
public:
    explicit MainScreenRig(double scale, bool toolsOpen = false) : _profile(qbtest::profileOfScale(scale))
    {
        for (const int number : {1, 2}) {
            Turntable& deck = *DJModel::sharedDJModel().turntableNumber(number);
            deck.setSongTrack(make<qbtest::DeckTestTrack>());
            deck.setAudioTimeDelegate(_positions[number - 1].get());
            qbtest::SyntheticWaveform waveform{300.0};
            waveform.levelAt = [number](double t) { return 0.3 + 0.6 * std::fabs(std::sin(t * (1.1 + 0.2 * number))); };
            waveform.hueAt = [](double t) { return 0.5 + 0.45 * std::sin(t * 0.2); };
            waveform.giveFinal(*deck.song());
            qbtest::giveBeats(*deck.song(), qbtest::evenBeats(0.2, 0.5, 600), 120.0, 0);
            deck.song()->setCuePoint(1, 61.0f);
            deck.song()->setLoadingSuccess(true);
            // A deck still loading shows its busy wheel and holds its record still.
            deck.setLoading(false);
            deck.setIsPlaying(true);
        }
        _window = make<QBTWindow>(platform::Rect{0, 0, 1280, 800});
        _window->setScale(scale);
        _root = make<DJTMainViewController>();
        _window->addSubview(_root->view());
        _root->view()->setFrame(_window->bounds());
        _root->viewWillAppear(false);
        _root->viewDidAppear(false);
        landscape().setIsUsingOptimized120FPS(true);   // both decks every frame
        // Set either way: the flag a run leaves is kept in the settings and read on appearing.
        showTools(1, toolsOpen);
        showTools(2, false);
        _window->drawFrame();
    }
    ~MainScreenRig()
    {
        showTools(1, false);
        for (const int number : {1, 2}) {
            Turntable& deck = *DJModel::sharedDJModel().turntableNumber(number);
            deck.setIsPlaying(false);
            deck.setAudioTimeDelegate(nullptr);
        }
    }
    DJTLandscapeViewController& landscape() { return *_root->landscapeViewController(); }
    void showTools(std::int32_t deck, bool open) { landscape().turntableViewController(deck)->showToolsAnimated(open, false); }

    void frame(int n)
    {
        for (std::size_t i = 0; i < 2; ++i) _positions[i]->position = 60.0f + float(n) / 60.0f + float(i) * 7.0f;
        for (const int number : {1, 2}) {
            Turntable& deck = *DJModel::sharedDJModel().turntableNumber(number);
            deck.setLeftMeter(0.5f + 0.4f * std::sin(float(n) * 0.3f));
            deck.setRightMeter(0.5f + 0.4f * std::cos(float(n) * 0.3f));
        }
        landscape().displayLinkCallback(nullptr);
        landscape().displayLinkFlush();
        const std::vector<platform::Rect> areas = _window->drawFrame();
        _areasPainted += areas.size();
        _pixelsPainted += _window->statistics().lastDirtyPixels;
        _layersDrawn = _window->statistics().layersDrawn;
    }
    /// Keeps the window's last frame in QUIB_SCREENSHOT_DIR, when it is set.
    void keepLastFrame(const std::string& name) const
    {
        const char* folder = std::getenv("QUIB_SCREENSHOT_DIR");
        if (!folder || !*folder) return;
        const platform::Data png = _window->snapshot()->pngData();
        std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.bytes()), static_cast<std::streamsize>(png.length()));
    }
    /// What the frames so far painted of the window: areas, device pixels, layers drawn.
    double areasPainted() const { return double(_areasPainted); }
    double pixelsPainted() const { return _pixelsPainted; }
    double layersDrawn() const { return double(_layersDrawn); }

private:
    platform::DeviceProfileOverride _profile;
    std::array<platform::Ref<qbtest::SetDeckPosition>, 2> _positions{make<qbtest::SetDeckPosition>(), make<qbtest::SetDeckPosition>()};
    platform::Ref<QBTWindow> _window;
    platform::Ref<DJTMainViewController> _root;
    std::size_t _areasPainted = 0;
    double _pixelsPainted = 0.0;
    std::uint64_t _layersDrawn = 0;
};

/// The CPU time of every thread of the process so far.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Lets the strips' background drawings come back and be taken over.
void settle(MainScreenRig& rig)
{
    for (int n = 0; n < 30; ++n) {
        rig.frame(n);
        platform::RunLoop::main().runUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
    }
}

void timeFrames(benchmark::State& state, bool toolsOpen)
{
    benchGuiApplication();
    MainScreenRig rig(static_cast<double>(state.range(0)), toolsOpen);
    settle(rig);
    int n = 30;
    const double cpuBefore = processCpuMilliseconds();
    const double areasBefore = rig.areasPainted(), pixelsBefore = rig.pixelsPainted(), layersBefore = rig.layersDrawn();
    for (auto _ : state) rig.frame(n++);
    const double frames = double(state.iterations());
    // Qt hands large fills to threads of its own: on one core their time is the frame's too.
    state.counters["all_threads_cpu_ms"] = (processCpuMilliseconds() - cpuBefore) / frames;
    // What a frame repaints of the window (device pixels), in how many areas, over how many layers.
    state.counters["areas"] = (rig.areasPainted() - areasBefore) / frames;
    state.counters["kpixels"] = (rig.pixelsPainted() - pixelsBefore) / frames / 1000.0;
    state.counters["layers"] = (rig.layersDrawn() - layersBefore) / frames;
    rig.keepLastFrame(std::string(toolsOpen ? "bench-main-screen-tools" : "bench-main-screen") + "@" + std::to_string(state.range(0)) +
                      "x.png");
}

void mainScreenFrame(benchmark::State& state)
{
    timeFrames(state, false);
}
BENCHMARK(mainScreenFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void mainScreenFrameWithToolsOpen(benchmark::State& state)
{
    timeFrames(state, true);
}
BENCHMARK(mainScreenFrameWithToolsOpen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void mainScreenWorstFrameIn10Seconds(benchmark::State& state)
{
    benchGuiApplication();
    MainScreenRig rig(static_cast<double>(state.range(0)));
    settle(rig);
    for (auto _ : state) {
        double worst = 0.0;
        for (int n = 0; n < 600; ++n) {
            const auto start = std::chrono::steady_clock::now();
            rig.frame(30 + n);
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["worst_ms"] = worst;
    }
}
BENCHMARK(mainScreenWorstFrameIn10Seconds)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
