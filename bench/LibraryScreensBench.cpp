// The library's frame: opening the library as a panel (the library view controller with the
// My Music, streaming and History containers, their tab bars, More lists and first screens,
// the saved state read back) to its first drawn frame in a 320 × 568 window, and the same
// full screen at 1024 × 768; the first opening of the process separately (first_ms).
//
// Run pinned to one core (taskset -c N) with QT_QPA_PLATFORM=offscreen.
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/GuiApplication.h"
#include "Platform/UI/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace {

platform::GuiApplication& screensApplication()
{
    static platform::GuiApplication instance;
    return instance;
}

void OpenLibraryToFirstFrame(benchmark::State& state)
{
    screensApplication();
    const bool fullScreen = state.range(0) != 0;
    const platform::Size size = fullScreen ? platform::Size{1024, 768} : platform::Size{320, 568};
    bool first = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto window = platform::make<platform::Window>(platform::Rect{0, 0, size.width, size.height});
        auto library = platform::make<VQPellucorViewController>(std::vector<std::int32_t>{1, 2, 4});
        library->initiateRestoreState();
        library->setDisplayMode(fullScreen ? 1 : 0);
        const platform::Ref<platform::View> view = library->view();
        view->setFrame({0, 0, size.width, size.height});
        window->addSubview(view);
        library->viewWillAppear(false);
        benchmark::DoNotOptimize(window->drawFrame().size());
        library->viewDidAppear(false);
        if (std::exchange(first, false))
            state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    VQPellucorThemeManager::sharedManager().setTheme(nullptr);
}
BENCHMARK(OpenLibraryToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
